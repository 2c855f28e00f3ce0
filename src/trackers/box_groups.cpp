#include "src/trackers/box_groups.h"

#include <algorithm>
#include <cmath>

#include "adas/detections.h"
#include "src/common/no_throw.h"
#include "src/trackers/box_metrics.h"
#include "src/trackers/hungarian.h"

namespace qm::trackers {
namespace {

cv::Rect2f RectOf(const DetBbox& box) { return box2xywh({box.x1, box.y1, box.x2, box.y2}); }

bool StandSideBySide(const cv::Rect2f& a, const cv::Rect2f& b) {
  constexpr float kMaxWidthsApart = 5.0f;
  constexpr float kMaxHeightsApart = 1.0f;
  const float dx = std::abs((b.x + b.width / 2) - (a.x + a.width / 2));
  const float dy = std::abs((b.y + b.height / 2) - (a.y + a.height / 2));
  return dx / std::max(a.width, b.width) < kMaxWidthsApart &&
         dy / std::max(a.height, b.height) < kMaxHeightsApart;
}

/// Marks the members' places and returns the record that stands for the group. Of four or more,
/// only the first two count.
TrackingBox MergeGroup(TrackingBox* members, int size) {
  if (size == 1) {
    members[0].pair_state = kAlone;
    return members[0];
  }
  members[0].pair_state = kFirst;
  members[1].pair_state = kSecond;
  TrackingBox group = members[1];
  group.box |= members[0].box;
  if (size == 3) {
    members[2].pair_state = kThird;
    group.box |= members[2].box;
  }
  return group;
}

// What may throw comes before the boxes move, so that a failure leaves them as they were given.
void ThinOut(DetBbox* boxes, int& count, float least_size, float iou_threshold) {
  constexpr double kCostOfPairingWithItself = 100.0;
  CostMatrix costs;
  costs.Fill(count, count, [&](int i, int j) {
    return i == j ? kCostOfPairingWithItself : 1.0 - GetIOU(RectOf(boxes[i]), RectOf(boxes[j]));
  });
  std::vector<int> partners;
  HungarianAlgorithm().Solve(costs, partners);

  std::vector<bool> duplicate(count);
  for (int i = 0; i < count; ++i) {
    if (!(1.0 - costs(i, partners[i]) >= iou_threshold)) continue;
    const int earlier = std::min(i, partners[i]), later = std::max(i, partners[i]);
    duplicate[boxes[earlier].tag < boxes[later].tag ? earlier : later] = true;
  }

  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const cv::Rect2f rect = RectOf(boxes[i]);
    if (!duplicate[i] && std::max(rect.width, rect.height) >= least_size) boxes[kept++] = boxes[i];
  }
  count = kept;
}

int PairUp(const DetBbox* boxes, int count, std::vector<TrackingBox>& all,
           std::vector<TrackingBox>& merged, std::vector<int>& sizes) {
  for (int i = 0; i < count; ++i) {
    TrackingBox& record = all.emplace_back();
    record.class_id = boxes[i].tag;
    record.score = boxes[i].score;
    record.box = RectOf(boxes[i]);
  }
  std::stable_sort(all.end() - count, all.end(), cmpFunctionTB);

  int groups = 0;
  for (auto first = all.end() - count; first != all.end(); ++groups) {
    auto end = first + 1;
    while (end != all.end() && StandSideBySide(end[-1].box, end->box)) ++end;
    sizes.push_back(static_cast<int>(end - first));
    merged.push_back(MergeGroup(&*first, sizes.back()));
    first = end;
  }
  return groups;
}

}  // namespace

cv::Rect2f box2xywh(cv::Rect2f corners) {
  return {corners.x, corners.y, corners.width - corners.x, corners.height - corners.y};
}

cv::Rect2f xywh2box(cv::Rect2f box) {
  return {box.x, box.y, box.x + box.width, box.y + box.height};
}

bool cmpFunctionTB(const TrackingBox& l, const TrackingBox& r) {
  return l.box.x + l.box.width / 2.0 < r.box.x + r.box.width / 2.0;
}

bool cmpFunctionDB(DetBbox l, DetBbox r) { return l.x1 + l.x2 < r.x1 + r.x2; }

// The pairing's costs grow with the square of the count and its solve with the cube: a frame's
// detections take a millisecond, a thousand boxes seconds.
void nms(DetBbox* boxes, int& count, float least_size, float iou_threshold) {
  if (boxes == nullptr || count <= 1 || count > kMaxDetections) return;
  NoThrow(__func__, [&] {
    ThinOut(boxes, count, least_size, iou_threshold);
    return 0;
  });
}

int get_pair_state(DetBbox* boxes, int count, std::vector<TrackingBox>& all,
                   std::vector<TrackingBox>& merged, std::vector<int>& sizes) {
  if (boxes == nullptr || count <= 0) return 0;
  const size_t had_all = all.size(), had_merged = merged.size(), had_sizes = sizes.size();
  const int groups = NoThrow(__func__, [&] { return PairUp(boxes, count, all, merged, sizes); });
  if (groups >= 0) return groups;
  all.erase(all.begin() + static_cast<std::ptrdiff_t>(had_all), all.end());
  merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(had_merged), merged.end());
  sizes.erase(sizes.begin() + static_cast<std::ptrdiff_t>(had_sizes), sizes.end());
  return 0;
}

}  // namespace qm::trackers
