/*
 * Feeds short sequences of boxes to the two trackers and checks which ids last and which boxes are
 * given out. tracking writes the ids into the boxes it is passed and leaves its results in
 * tracked_boxes, so both Feed helpers return the passed boxes and the tests read the rest from the
 * tracker. State builds up from call to call, and a call with no boxes counts as a missed frame.
 * The id counter and the Kalman filter beneath are tested on their own at the end.
 */
#include "src/trackers/box_tracker.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <thread>

#include "src/trackers/kalman_tracker.h"

namespace qm::trackers {
namespace {

const cv::Rect2f kSteady(100, 100, 40, 80);

std::vector<TrackingBox> Boxes(const std::vector<cv::Rect2f>& rects) {
  std::vector<TrackingBox> boxes(rects.size());
  for (size_t i = 0; i < rects.size(); ++i) boxes[i].box = rects[i];
  return boxes;
}

/// Runs one frame and returns its boxes with their ids.
std::vector<TrackingBox> Feed(trk::MultiObjTrack& tracker, const std::vector<cv::Rect2f>& rects,
                              int fisheye = 0) {
  std::vector<TrackingBox> boxes = Boxes(rects);
  tracker.tracking(boxes, fisheye);
  return boxes;
}

std::vector<TrackingBox> Feed(trk_flow::MultiObjTrack& tracker,
                              const std::vector<cv::Rect2f>& rects) {
  std::vector<TrackingBox> boxes = Boxes(rects);
  tracker.tracking(boxes);
  return boxes;
}

TEST(BoxTracker, MovingBoxesKeepTheirIdsWhateverTheirOrder) {
  // The three boxes move 5, 1 and -3 columns and 0, 1 and 2 rows per frame.
  const auto at = [](int box, int frame) {
    return cv::Rect2f(50 + 200 * box + (5 - 4 * box) * frame, 60 + box * frame, 40, 80);
  };
  trk::MultiObjTrack tracker;
  const auto first = Feed(tracker, {at(0, 0), at(1, 0), at(2, 0)});
  EXPECT_TRUE(tracker.tracked_boxes.empty());
  for (int f = 1; f <= 10; ++f) {
    // The order turns with each frame, so an id tied to the position in the list would fail. The
    // results, below, still come in the order of the first frame.
    const auto boxes = Feed(tracker, {at(f % 3, f), at((f + 1) % 3, f), at((f + 2) % 3, f)});
    EXPECT_EQ(boxes[0].id, first[f % 3].id);
    ASSERT_EQ(tracker.tracked_boxes.size(), 3u);
  }
  for (int box = 0; box < 3; ++box) {
    const TrackingBox& result = tracker.tracked_boxes[box];
    EXPECT_EQ(result.id, first[box].id);
    EXPECT_LT(cv::norm(result.box.tl() - at(box, 10).tl()), 2);
    EXPECT_LT(cv::norm(result.box.br() - at(box, 10).br()), 2);
  }
}

TEST(BoxTracker, AnIdOutlivesTwentyMissesButNotTwentyOne) {
  for (const int misses : {20, 21}) {
    trk::MultiObjTrack tracker;
    const int id = Feed(tracker, {kSteady})[0].id;
    for (int i = 0; i < misses; ++i) Feed(tracker, {});
    // Equality is expected for 20 misses and a different id for 21, so both sides of the limit are
    // checked.
    EXPECT_EQ(Feed(tracker, {kSteady})[0].id == id, misses == 20);
  }
}

TEST(BoxTracker, ALateComerIsGivenOutAfterThreeMatches) {
  trk::MultiObjTrack tracker;
  for (int i = 0; i < 5; ++i) Feed(tracker, {kSteady});
  // The newcomer appears in the first of these frames and is matched in the next three. Boxes
  // there from the start come out sooner, on the second frame, as the first test shows.
  for (const size_t given_out : {1, 1, 1, 2}) {
    Feed(tracker, {kSteady, {400, 100, 40, 80}});
    EXPECT_EQ(tracker.tracked_boxes.size(), given_out);
  }
}

TEST(BoxTracker, ABoxWithoutOverlapIsMatchedByDistance) {
  // The pack is empty for the tracker whose Feed takes no fisheye argument.
  const auto follows = [](auto&& tracker, cv::Point2f jump, auto... fisheye) {
    const cv::Rect2f start(133, 90, 20, 20);  // centred on a path curve
    const int id = Feed(tracker, {start}, fisheye...)[0].id;
    return Feed(tracker, {start + jump}, fisheye...)[0].id == id;
  };
  // The box is 20 wide, so none of these jumps leaves an overlap. One tracker follows below 40
  // pixels, two widths, the other below 80, four widths.
  EXPECT_TRUE(follows(trk::MultiObjTrack(), {39, 0}));
  EXPECT_FALSE(follows(trk::MultiObjTrack(), {40, 0}));
  EXPECT_TRUE(follows(trk_flow::MultiObjTrack(), {79, 0}));
  EXPECT_FALSE(follows(trk_flow::MultiObjTrack(), {80, 0}));
  // The same curve is 25 rows lower in the grid's next column to the left.
  EXPECT_FALSE(follows(trk::MultiObjTrack(), {-25, 25}, 0));
  EXPECT_TRUE(follows(trk::MultiObjTrack(), {-25, 25}, 1));
}

TEST(BoxTracker, DegenerateBoxesArePassedOver) {
  trk::MultiObjTrack tracker;
  for (int frame = 0; frame < 3; ++frame) {
    // No width, no height, a position that is no number and an endless width. The good box comes
    // last, so the others must be skipped without ending the pass.
    Feed(tracker,
         {{10, 10, 0, 5}, {10, 10, 5, 0}, {NAN, 10, 5, 5}, {10, 10, INFINITY, 5}, kSteady});
  }
  ASSERT_EQ(tracker.tracked_boxes.size(), 1u);
  EXPECT_EQ(tracker.tracked_boxes[0].box, kSteady);
}

TEST(BoxTracker, APassengerIsBridgedForOneMissedFrame) {
  trk_flow::MultiObjTrack tracker;
  for (int i = 0; i < 5; ++i) Feed(tracker, {kSteady});
  // The first miss still gives the box out, the second does not.
  for (const size_t given_out : {1, 0}) {
    Feed(tracker, {});
    EXPECT_EQ(tracker.tracked_boxes.size(), given_out);
  }
}

TEST(BoxTracker, APassengerWhoLeavesTheImageIsNotRepeated) {
  trk_flow::MultiObjTrack tracker;
  // The box climbs 25 rows a frame and ends at the top edge, so its next place would be at -25,
  // outside the image. It is not bridged even for the one frame allowed above.
  for (float y = 100; y >= 0; y -= 25) Feed(tracker, {{100, y, 60, 40}});
  ASSERT_EQ(tracker.tracked_boxes.size(), 1u);
  for (int i = 0; i < 2; ++i) {
    Feed(tracker, {});
    EXPECT_TRUE(tracker.tracked_boxes.empty());
  }
}

TEST(BoxTracker, IdsGoRoundEvenlyAcrossThreads) {
  constexpr int kRounds = 50;
  TrackIdCounter counter;
  std::array<std::atomic<int>, 91> drawn{};
  const auto draw = [&] {
    // at() throws on an id outside 0 to 90. The two threads draw 2 * 91 * 50 ids, so each must
    // come up 100 times, however the draws interleave.
    for (int i = 0; i < 91 * kRounds; ++i) ++drawn.at(counter.Next());
  };
  std::thread other(draw);
  draw();
  other.join();
  for (const auto& count : drawn) EXPECT_EQ(count, 2 * kRounds);
}

TEST(KalmanTracker, CopiesAreIndependentAndEqual) {
  KalmanTracker source(kSteady, 0, 0);
  source.predict();
  // The shift of 8 sets the box in motion, so that the next prediction differs from the current
  // state.
  source.update(kSteady + cv::Point2f(8, 0), 0);
  KalmanTracker copy = source;
  const cv::Rect2f predicted = source.predict();
  // If the two shared their state, predicting with the source would have moved the copy as well.
  EXPECT_NE(copy.get_state(), predicted);
  EXPECT_EQ(copy.predict(), predicted);
}

}  // namespace
}  // namespace qm::trackers
