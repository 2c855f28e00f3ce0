// What the entries of "adas/box_groups.h" answer to a null box array and to counts that they cannot
// take: the boxes, the count and the lists stay as they were.

#include "adas/box_groups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "adas/detections.h"
#include "tests/entries/refusal.h"

namespace {

using entries::BadCounts;
using entries::ExpectRefusals;
using entries::Refusal;
using qm::trackers::DetBbox;
using qm::trackers::TrackingBox;

// What a row answers when the call changed what it should have left alone.
constexpr int64_t kChangedAnyway = -1000;

// A row of boxes side by side, every one overlapping its neighbour by half, so that both entries
// have work to do with them.
std::vector<DetBbox> Row(int64_t count) {
  std::vector<DetBbox> boxes(static_cast<size_t>(count));
  for (size_t i = 0; i < boxes.size(); ++i) {
    const float left = 5.0f * static_cast<float>(i);
    boxes[i] = {static_cast<int32_t>(i % 3), 0.9f, left, 0, left + 10, 10};
  }
  return boxes;
}

bool Same(const std::vector<DetBbox>& a, const std::vector<DetBbox>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(DetBbox)) == 0);
}

// The count that nms leaves, or kChangedAnyway when it changed the boxes.
int64_t NmsCount(std::vector<DetBbox> boxes, int count, bool pass_boxes) {
  const std::vector<DetBbox> given = boxes;
  qm::trackers::nms(pass_boxes ? boxes.data() : nullptr, count, 0, 0.3f);
  return Same(boxes, given) ? count : kChangedAnyway;
}

// The group count, or kChangedAnyway when the call changed the boxes or filled a list.
int64_t Groups(std::vector<DetBbox> boxes, int count, bool pass_boxes) {
  const std::vector<DetBbox> given = boxes;
  std::vector<TrackingBox> all, merged;
  std::vector<int> sizes;
  const int groups =
      qm::trackers::get_pair_state(pass_boxes ? boxes.data() : nullptr, count, all, merged, sizes);
  const bool untouched = Same(boxes, given) && all.empty() && merged.empty() && sizes.empty();
  return untouched ? groups : kChangedAnyway;
}

TEST(BoxGroupsEntries, RefuseNullBoxesAndImpossibleCounts) {
  constexpr int kMost = qm::kMaxDetections;
  std::vector<Refusal> rows{
      {"nms(NULL, 2, ...)", [] { return NmsCount({}, 2, false); }, 2},
      {"get_pair_state(NULL, 2, ...)", [] { return Groups({}, 2, false); }, 0},
  };
  for (const int64_t count : BadCounts(kMost)) {
    // A buffer of the count's size where a host could have one, else of two boxes.
    const int64_t held = count > 0 && count <= kMost + 1 ? count : 2;
    const int passed = static_cast<int>(count);
    rows.push_back({"nms(" + std::to_string(held) + " boxes, count " + std::to_string(count) + ")",
                    [=] { return NmsCount(Row(held), passed, true); }, count});
    // The grouping holds nothing of its own, so only a count of no boxes is beyond it.
    if (count > 0) continue;
    rows.push_back(
        {"get_pair_state(" + std::to_string(held) + " boxes, " + std::to_string(count) + ", ...)",
         [=] { return Groups(Row(held), passed, true); }, 0});
  }
  ExpectRefusals(rows);
}

// More boxes than a frame holds are grouped all the same: 60 pairs, each 12 px from centre to
// centre and 100 px from the next pair, are 60 groups of two.
TEST(BoxGroupsEntries, GroupMoreBoxesThanAFrameHolds) {
  constexpr int kPairs = 60;
  static_assert(2 * kPairs > qm::kMaxDetections);
  std::vector<DetBbox> boxes;
  for (int pair = 0; pair < kPairs; ++pair) {
    const float left = 100.0f * static_cast<float>(pair);
    boxes.push_back({1, 0.9f, left, 0, left + 10, 10});
    boxes.push_back({2, 0.8f, left + 12, 0, left + 22, 10});
  }
  std::vector<TrackingBox> all, merged;
  std::vector<int> sizes;
  EXPECT_EQ(qm::trackers::get_pair_state(boxes.data(), static_cast<int>(boxes.size()), all, merged,
                                         sizes),
            kPairs);
  EXPECT_EQ(all.size(), boxes.size());
  EXPECT_EQ(sizes, std::vector<int>(kPairs, 2));
  ASSERT_EQ(merged.size(), size_t{kPairs});
  EXPECT_EQ(merged.back().box, cv::Rect2f(100.0f * (kPairs - 1), 0, 22, 10));
  EXPECT_EQ(merged.back().pair_state, qm::trackers::kSecond);
}

// Boxes of no extent or of no number must not stall the pairing.
TEST(BoxGroupsEntries, ReturnForBoxesWithoutAnExtent) {
  const auto nms_of = [](float corner) {
    return [corner] {
      std::vector<DetBbox> boxes(3, DetBbox{0, 0.5f, corner, corner, corner, corner});
      int count = 3;
      qm::trackers::nms(boxes.data(), count, 0, 0.5f);
      return int64_t{count <= 3};
    };
  };
  ExpectRefusals({
      {"nms of three boxes with NaN corners", nms_of(NAN), 1},
      {"nms of three boxes of one point", nms_of(4), 1},
      {"get_pair_state of three boxes with NaN corners",
       [] {
         std::vector<DetBbox> boxes(3, DetBbox{0, 0.5f, NAN, NAN, NAN, NAN});
         std::vector<TrackingBox> all, merged;
         std::vector<int> sizes;
         const int groups = qm::trackers::get_pair_state(boxes.data(), 3, all, merged, sizes);
         return int64_t{groups >= 1 && groups <= 3};
       },
       1},
  });
}

}  // namespace
