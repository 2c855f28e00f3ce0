// Thinning and grouping of one frame's detections. Pixels; re-entrant.
#pragma once

#include <cstdint>
#include <vector>

#include "adas/box_groups.h"
#include "src/trackers/tracking_box.h"

namespace qm::trackers {

/// From a rectangle whose four numbers are x1, y1, x2, y2; xywh2box goes back.
cv::Rect2f box2xywh(cv::Rect2f corners);

/// Left to right, by centre.
bool cmpFunctionTB(const TrackingBox& l, const TrackingBox& r);

// xywh2box, cmpFunctionDB, nms and get_pair_state are offered to the host in "adas/box_groups.h".

}  // namespace qm::trackers
