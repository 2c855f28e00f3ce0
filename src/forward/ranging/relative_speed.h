#pragma once

#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"

/// Relative speed (m/s, negative when closing) and time to collision. The group's distance must
/// already be that of the current frame.
namespace qm::forward {

/// Sets `fDistVelo` and returns the relative speed: for an established object in range the estimate
/// from the box's scale, else `fDistVelo`.
float ComputeVelo(const Frame& frame, _AD_GROUP& group);

/// The speed that the distance history shows.
float QmGetRefVeloFromDist(const Frame& frame, _AD_GROUP& group);

/// The speed that the growth of a vehicle's box shows; `fDistVelo` while that is not measured.
/// For a person, the distance filter's own.
float ComputeRefVelo(const Frame& frame, _AD_GROUP& group);

/// Updates `fTtc`, s, from the group's distance and closing speed alone. It stays at 10 s or more
/// until the history is long enough to be believed.
void ComputeTTC(const Frame& frame, _AD_GROUP& group);

/// Updates `nStaticNum`, and flags an object that stands still on the road.
void judge_group_static(const Frame& frame, _AD_GROUP& group);

struct SpeedBand {
  float low;
  float high;
};

/// The speeds that the group can have in the next frame.
SpeedBand GetVeloAreas(const Frame& frame, const _AD_GROUP& group);

/// A first guess for a new group: the speed of its lane's reference object, or 0 without one.
float InitVelo(const __AD_DATA_BUS& bus, const _AD_GROUP& group);

}  // namespace qm::forward
