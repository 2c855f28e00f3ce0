#pragma once

#include "src/forward/core/frame.h"

/// The distance that one frame's box gives by where it meets the road, and which of the box's
/// edges can be trusted at all. Distances are in metres, from the camera unless stated.
namespace qm::forward {

/// Sets `fCalDist`, `nDistFlags` and `fEvalDist`, and returns the first.
float GetCalDist(const Frame& frame, _AD_GROUP& group);

/// The distance of the box's bottom from the vehicle's front by the calibration, at most 250 m.
float read_cali_dist(const Frame& frame, const _AD_GROUP& group);

/// The flat-road distance by this frame's own vanishing row, which follows the vehicle's pitching;
/// `calibrated_m` when that gives none.
float AjustCaliDist(const Frame& frame, const _AD_GROUP& group, float calibrated_m);

/// The `AreaMask` bits of the group's box.
int JudgeValidLocazationArea(const Frame& frame, const _AD_GROUP& group);

/// The distance by size, for a box whose ground contact is out of sight; 0 when there is none.
float get_evaluate_dist(const Frame& frame, const _AD_GROUP& group);

/// The road point, in metres from the camera, seen at a point of the working image.
GroundVector RoadPointAt(float column, float row);

}  // namespace qm::forward
