// Carries the four lines from frame to frame.
#pragma once

#include "src/lane/geometry/road_geometry.h"
#include "src/lane/road_state.h"

namespace qm::lane {

/// Moves the lines' curves on over the frames that have been missed.
void qmUpdateLaneParas(const Frame& frame, RoadState& road);

/// Drops stale lines, updates the others from their groups, starts new ones, and checks that they
/// make a road. Returns false unless the main lines form a lane of ordinary width.
bool qmMulTrackLane(const Frame& frame, const RoadGeometry& geometry, GroupTable& groups,
                    RoadState& road);

}  // namespace qm::lane
