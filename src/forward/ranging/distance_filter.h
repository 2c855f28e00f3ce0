#pragma once

#include "src/forward/core/frame.h"

namespace qm::forward {

/// Turns the frame's reference distance into the group's filtered distance, lateral offset, speeds
/// and motion state. A jump that no object can make is cut short, a very large one restarts the
/// filters, and either raises `nDistUnstable`.
void ComputeDist(const Frame& frame, _AD_GROUP& group);

/// Starts both position filters at rest, `distance_m` ahead of the vehicle's front.
void InitStartPos(const Frame& frame, _AD_GROUP& group, float distance_m);

}  // namespace qm::forward
