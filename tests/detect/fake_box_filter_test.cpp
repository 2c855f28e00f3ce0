#include "src/detect/driver/fake_box_filter.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock_control.h"

namespace qm::detect {
namespace {

constexpr _QM_RECT kPhone{100, 80, 40, 60};

/// The platform's clock runs with the frames' stamps, as on a host, until a test pauses the frames.
class FakeBoxFilter : public testing::Test {
 protected:
  FakeBoxFilter() { zq::platform::HoldClock(); }

  /// Shows `box_at(ms)` every 40 ms; gives the time of the first rejection, or -1.
  template <typename BoxAt>
  int64_t Show(int64_t duration_ms, BoxAt box_at) {
    for (int64_t ms = 0; ms < duration_ms; ms += 40, now_ms_ += 40) {
      const int answer = filter_.QmFakeBoxFilter(box_at(static_cast<int>(ms)), now_ms_);
      zq::platform::AdvanceClock(40'000);
      if (answer != 0) return ms;
    }
    return -1;
  }
  int64_t ShowStill(int64_t duration_ms, _QM_RECT box = kPhone) {
    return Show(duration_ms, [&](int) { return box; });
  }

  QmDmsFakeBoxDetector filter_;
  int64_t now_ms_ = 5000;
};

// Seen in frames 40 ms apart, so judged at 20,040 ms and rejected from the next frame on.
TEST_F(FakeBoxFilter, AStillBoxPassesForTwentySecondsAndThenWhileItStaysInView) {
  EXPECT_EQ(ShowStill(30000), 20080);
  // A jittering box at the place, missed for up to 19 s at a time, stays rejected.
  for (const int64_t miss_ms : {int64_t{0}, int64_t{1000}, int64_t{19000}, int64_t{5000}}) {
    now_ms_ += miss_ms;
    EXPECT_EQ(ShowStill(1000, {102, 82, 40, 60}), 0) << miss_ms;
  }
  EXPECT_EQ(ShowStill(1000, {200, 80, 40, 60}), -1) << "elsewhere";
  filter_.QmDmsFakeBoxDetectorInit();
  EXPECT_EQ(ShowStill(1000), -1);
}

// The second of two long calls at one place is let through for as long as the first was.
TEST_F(FakeBoxFilter, APlaceUnseenForLongerThanItTookToJudgeIsForgotten) {
  struct Case {
    int64_t unseen_ms;
    int64_t rejected_from_ms;
  };
  for (const Case c : {Case{19960, 0}, Case{20040, 20080}, Case{360000, 20080}}) {
    filter_.QmDmsFakeBoxDetectorInit();
    ASSERT_EQ(ShowStill(38000), 20080);
    now_ms_ += c.unseen_ms;  // From the frame of the first rejection, the last one shown.
    EXPECT_EQ(ShowStill(38000), c.rejected_from_ms) << c.unseen_ms;
  }
}

TEST_F(FakeBoxFilter, ShortCallsAtTheSamePlaceAllPass) {
  for (const int64_t pause_ms : {int64_t{60000}, int64_t{25000}, int64_t{1} << 32, int64_t{0}}) {
    EXPECT_EQ(ShowStill(3000), -1);
    now_ms_ += pause_ms;
  }
}

// Only the time in view counts: a box unseen for over a second, as between two calls, is watched
// afresh, while the detector's misses within a second count as in view. So also when the frames
// stop meanwhile, though the channel's time then counts the pause as a second at most.
TEST_F(FakeBoxFilter, AGapInSightRestartsTheWatchAndAMissDoesNot) {
  struct Case {
    int64_t gap_ms;  // From the frame after the last sighting.
    bool frames_paused;
    int64_t rejected_from_ms;
  };
  for (const Case c : {Case{0, false, 10080}, Case{960, false, 9120}, Case{1000, false, 20080},
                       Case{2000, false, 20080}, Case{10000, false, 20080}, Case{2000, true, 20080},
                       Case{60000, true, 20080}}) {
    filter_.QmDmsFakeBoxDetectorInit();
    ASSERT_EQ(ShowStill(10000), -1);
    now_ms_ += c.frames_paused ? 960 : c.gap_ms;  // 1 s from the last frame when paused.
    zq::platform::AdvanceClock(static_cast<uint64_t>(c.gap_ms) * 1000);
    EXPECT_EQ(ShowStill(30000), c.rejected_from_ms)
        << c.gap_ms << (c.frames_paused ? " paused" : "");
  }
}

// While the host pauses the frames the channel's time stands nearly still, but the platform's
// clock goes on: a fake place unseen on it for longer than it took to judge is forgotten. Without
// the pause, a thing that stays in view stays fake however long.
TEST_F(FakeBoxFilter, AFakePlaceIsForgottenAcrossAPauseOfTheFrames) {
  struct Case {
    int64_t pause_ms;
    int64_t rejected_from_ms;
  };
  for (const Case c : {Case{0, 0}, Case{19000, 0}, Case{21000, 20080}, Case{120000, 20080}}) {
    filter_.QmDmsFakeBoxDetectorInit();
    ASSERT_EQ(ShowStill(21000), 20080);
    if (c.pause_ms > 0) {
      now_ms_ += 1000;  // The most that the channel's time counts for a pause.
      zq::platform::AdvanceClock(static_cast<uint64_t>(c.pause_ms) * 1000);
    }
    EXPECT_EQ(ShowStill(120000), c.rejected_from_ms) << c.pause_ms;
  }
}

// As after a restart of the channel whose host's clock was set back, or stamps nothing: the box has
// stood for 10 s before and goes on standing, so it is judged 10 s and one frame later.
TEST_F(FakeBoxFilter, ATimeBeforeTheLastCountsForNone) {
  EXPECT_EQ(ShowStill(10000), -1);
  now_ms_ -= 3600000;
  EXPECT_EQ(ShowStill(30000), 10120);
}

// Fixtures at 65 places, judged one after the other and kept in view: the list keeps the 64
// newest, so the first place is watched afresh and the last is still known.
TEST_F(FakeBoxFilter, KeepsTheNewestSixtyFourFixtures) {
  constexpr int kPlaces = 65;
  const auto place = [](int index) {
    return _QM_RECT{10 + 50 * (index % 13), 10 + 80 * (index / 13), 40, 60};
  };
  for (int index = 0; index < kPlaces; ++index) {
    int64_t judged_after_ms = -1;
    for (int64_t ms = 0; ms < 21000 && judged_after_ms < 0; ms += 40, now_ms_ += 40) {
      // The places judged before are seen in the same frames, which keeps them in mind.
      if (filter_.QmFakeBoxFilter(place(index), now_ms_) != 0) judged_after_ms = ms;
      for (int known = 0; known < index; ++known) filter_.QmFakeBoxFilter(place(known), now_ms_);
    }
    ASSERT_EQ(judged_after_ms, 20080) << index;
  }
  EXPECT_EQ(ShowStill(1000, place(kPlaces - 1)), 0);
  EXPECT_EQ(ShowStill(1000, place(0)), -1);
}

TEST_F(FakeBoxFilter, ABoxThatWandersPasses) {
  EXPECT_EQ(Show(60000, [](int ms) { return _QM_RECT{100 + ms / 2000, 80, 40, 60}; }), -1);
  EXPECT_EQ(Show(60000, [](int ms) { return _QM_RECT{300, 80 - ms / 2000, 40, 60}; }), -1);
}

TEST_F(FakeBoxFilter, OverlapCountsEdgePixelsInTheIntersectionOnly) {
  EXPECT_FLOAT_EQ(QmDmsFakeBoxDetector::QmCalcIou({0, 0, 10, 10}, {0, 0, 10, 10}), 121.0f / 79.0f);
  EXPECT_EQ(QmDmsFakeBoxDetector::QmCalcIou({0, 0, 10, 10}, {20, 20, 10, 10}), 0.0f);
}

}  // namespace
}  // namespace qm::detect
