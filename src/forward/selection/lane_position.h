#pragma once

#include "src/forward/core/frame.h"

/// Places an object among the lane lines.
namespace qm::forward {

/// The group's new `LanePosition`, or `kUnknown` when the lines do not tell. It has hysteresis
/// against the group's present one.
int GetLanePosId(const Frame& frame, const _AD_GROUP& group);

/// The group's new count of frames spent moving across a line of the own lane.
int judge_lane_status(const Frame& frame, const _AD_GROUP& group);

/// The lane code that is reported: the position, or entering or leaving the own lane.
int set_lane_info(const _AD_GROUP& group);

}  // namespace qm::forward
