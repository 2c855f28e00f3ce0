// Thinning and grouping of one frame's detection boxes, for a host that works with its own boxes.
// The box trackers do not call these. Pixels; re-entrant. C++ only.
//
// nms thins at most the kMaxDetections boxes of a frame ("adas/detections.h"); get_pair_state
// groups any number. A null array, a count below 1, or for nms a count above kMaxDetections,
// changes nothing and gets 0 where there is a result. Either entry reads `count` boxes of 24 bytes;
// nms rewrites as many. Should one fail inside, it too changes nothing.
#pragma once

#include <stdint.h>
#include <opencv2/core/types.hpp>

#include <vector>

#include "adas/detections.h"
#include "adas/export.h"

namespace qm::trackers {

/// What goes into and comes out of the box trackers. A caller fills `class_id`, `score` and `box`.
struct TrackingBox {
  int32_t frame = 0;       ///< the tracker's frame count when it wrote the record
  int32_t id = 0;          ///< track id, 0 to 90
  int32_t hit_streak = 0;  ///< frames in a row in which the track got a box
  int32_t pair_state = 0;  ///< a PairState; only get_pair_state sets it
  int32_t class_id = 0;
  float score = 0.0f;
  cv::Rect_<float> box;  ///< image pixels
};
ADAS_ASSERT_SIZE(TrackingBox, 40);

/// A detection as a corner box.
struct DetBbox {
  int32_t tag;  ///< rank among duplicates; becomes the class of a TrackingBox
  float score;
  float x1, y1, x2, y2;  ///< left, top, right, bottom
};
ADAS_ASSERT_SIZE(DetBbox, 24);

/// A box's place in a group that stands side by side.
enum PairState : int32_t { kUnplaced = 0, kAlone = 1, kFirst = 2, kSecond = 3, kThird = 4 };

/// A rectangle of x, y, width, height as one whose four numbers are x1, y1, x2, y2.
ADAS_API cv::Rect_<float> xywh2box(cv::Rect_<float> box);

/// Left to right, by centre.
ADAS_API bool cmpFunctionDB(DetBbox l, DetBbox r);

/// Pairs the boxes up by overlap. Of a pair that reaches `iou_threshold`, the one with the larger
/// tag stays, or the earlier one. Boxes whose larger side is below `least_size` go as well. The
/// rest move to the front in their order, and `count` becomes their number. A single box always
/// stays.
ADAS_API void nms(DetBbox* boxes, int& count, float least_size, float iou_threshold);

/// Finds the groups of boxes that stand side by side, and returns how many there are. `all` gets
/// every box, left to right, with its PairState; `merged` and `sizes` get one entry per group.
/// All three are appended to: what they held before stays, in front and unchanged, so a caller
/// that wants only this call's groups clears them first. `boxes` is not changed.
ADAS_API int get_pair_state(DetBbox* boxes, int count, std::vector<TrackingBox>& all,
                            std::vector<TrackingBox>& merged, std::vector<int>& sizes);

}  // namespace qm::trackers
