/*
 * Checks the overlap and distance measures, the removal of duplicate boxes and the merging of
 * neighbours against results worked out by hand.
 */
#include <gmock/gmock.h>

#include "src/trackers/box_groups.h"
#include "src/trackers/box_metrics.h"

namespace qm::trackers {
namespace {

using testing::ElementsAre;

cv::Rect2f CentredAt(float x, float y) { return {x - 10, y - 10, 20, 20}; }

TEST(BoxMetrics, MatchHandArithmetic) {
  // The overlap is 5 * 10 = 50 and the union 100 + 100 - 50 = 150. Two empty boxes, below, give 0
  // and not 0 / 0.
  EXPECT_DOUBLE_EQ(GetIOU({0, 0, 10, 10}, {5, 0, 10, 10}), 50.0 / 150.0);
  EXPECT_EQ(GetIOU({0, 0, 10, 10}, {20, 20, 10, 10}), 0);
  EXPECT_EQ(GetIOU({}, {}), 0);
  // The centres are (5, 5) and (14, 7): 9 columns apart, and 2 rows that weigh five times as much.
  EXPECT_DOUBLE_EQ(GetDistance({0, 0, 10, 10}, {4, 2, 20, 10}), (9 + 5 * 2) / 20.0);
}

TEST(BoxMetrics, FisheyeDistanceFollowsThePathCurves) {
  testing::internal::CaptureStdout();
  // Both on the third curve, 29 rows apart.
  EXPECT_DOUBLE_EQ(GetDistFishEyePath(CentredAt(143, 100), CentredAt(319, 71)), 176 / 20.0);
  // In the same column only the rows count, three times over: 57 / 39 = 1.46. Along the curve,
  // above, the 29 rows added nothing.
  EXPECT_DOUBLE_EQ(GetDistFishEyePath(CentredAt(319, 71), CentredAt(319, 90)), 3 * 19 / 39.0);
  // Off the grid: above the first curve on the left, below the last on the right.
  EXPECT_DOUBLE_EQ(GetDistFishEyePath(CentredAt(-5, 137), CentredAt(-5, 148)), 3);
  EXPECT_DOUBLE_EQ(GetDistFishEyePath(CentredAt(700, 237), CentredAt(700, 247)), 3 * 10 / 20.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(BoxGroups, SuppressionKeepsOneOfEachDuplicatePair) {
  DetBbox boxes[] = {{3, 0, 0, 0, 10, 10},     {7, 1, 0, 0, 10, 9},      // the larger tag stays
                     {5, 2, 50, 0, 60, 10},    {5, 3, 50, 0, 60, 9},     // the earlier stays
                     {1, 4, 100, 0, 104, 104}, {1, 5, 200, 0, 204, 4}};  // the last is too small
  int count = 6;
  // The scores only name the boxes here. count goes in as 6 and comes back as 3, with the
  // survivors at the front. The box 4 wide and 104 high stays, so being narrow is not enough to be
  // dropped.
  nms(boxes, count, 5, 0.5f);
  ASSERT_EQ(count, 3);
  EXPECT_THAT((std::vector{boxes[0].score, boxes[1].score, boxes[2].score}), ElementsAre(1, 2, 4));
}

TEST(BoxGroups, NeighboursMergeFromLeftToRight) {
  std::vector<DetBbox> boxes;
  for (const float x : {312, 0, 24, 12, 150, 300, 324, 336}) {
    boxes.push_back({static_cast<int32_t>(x), 1, x, 0, x + 10, 10});
  }
  std::vector<TrackingBox> all, merged;
  std::vector<int> sizes, states;
  ASSERT_EQ(get_pair_state(boxes.data(), 8, all, merged, sizes), 3);
  for (const TrackingBox& box : all) states.push_back(box.pair_state);
  // From left to right the groups start at 0, 150 and 300. The four at 300 count as 4, but only
  // the first two get a state and are merged, so that box ends at 312 + 10 = 322.
  EXPECT_THAT(sizes, ElementsAre(3, 1, 4));
  EXPECT_THAT(states, ElementsAre(2, 3, 4, 1, 2, 3, 0, 0));
  EXPECT_EQ(merged[0].box, cv::Rect2f(0, 0, 34, 10));
  EXPECT_EQ(merged[0].class_id, 12);
  EXPECT_EQ(merged[2].box, cv::Rect2f(300, 0, 22, 10));
}

}  // namespace
}  // namespace qm::trackers
