#pragma once

#include "src/forward/core/frame.h"

/// The offset of an object's middle from the camera's axis: metres, positive to the right. It is
/// found from one edge of the box and half the object's width, since the box of an object seen
/// obliquely includes its side.
namespace qm::forward {

/// From an edge's column and the group's distance; where the rear face is not seen, `GetXDist2`.
float GetXDist(const Frame& frame, const _AD_GROUP& group);

/// From the road point under a corner of the box.
float GetXDist2(const Frame& frame, const _AD_GROUP& group);

}  // namespace qm::forward
