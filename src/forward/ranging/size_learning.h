#pragma once

#include "src/forward/core/frame.h"

namespace qm::forward {

/// Measures the group's ground distance and learns its real width and height from it.
///
/// The ground distance swings with every pitch of the vehicle, but it is right on average. The real
/// size, averaged from it over many frames, then gives a steady distance from the box's size alone.
/// Also sets the distances that the size bands allow.
void ComputeDistDistribute(const Frame& frame, _AD_GROUP& group);

/// Sets the distances that the height band allows for an object `pixels` high.
void SetHeightDistanceBand(const Frame& frame, _AD_GROUP& group, float pixels);

}  // namespace qm::forward
