// Thinning and grouping of one frame's detections. Pixels; re-entrant.
#pragma once

#include <cstdint>
#include <vector>

#include "src/trackers/tracking_box.h"

namespace qm::trackers {

struct DetBbox {
  int32_t tag;  ///< rank among duplicates; becomes the class of a TrackingBox
  float score;
  float x1, y1, x2, y2;  ///< left, top, right, bottom
};

/// A box's place in a group that stands side by side.
enum PairState : int32_t { kUnplaced = 0, kAlone = 1, kFirst = 2, kSecond = 3, kThird = 4 };

/// From a rectangle whose four numbers are x1, y1, x2, y2, and back.
cv::Rect2f box2xywh(cv::Rect2f corners);
cv::Rect2f xywh2box(cv::Rect2f box);

/// Left to right, by centre.
bool cmpFunctionTB(const TrackingBox& l, const TrackingBox& r);
bool cmpFunctionDB(const DetBbox& l, const DetBbox& r);

/// Pairs the boxes up by overlap. Of a pair that reaches `iou_threshold`, the one with the larger
/// tag stays, or the earlier one. Boxes whose larger side is below `least_size` go as well. The
/// rest move to the front in their order. A single box always stays.
void nms(DetBbox* boxes, int& count, float least_size, float iou_threshold);

/// Finds the groups of boxes that stand side by side, and returns how many there are. `all` gets
/// every box, left to right, with its PairState; `merged` and `sizes` get one entry per group.
int get_pair_state(const DetBbox* boxes, int count, std::vector<TrackingBox>& all,
                   std::vector<TrackingBox>& merged, std::vector<int>& sizes);

}  // namespace qm::trackers
