#pragma once

#include "src/lane/road_state.h"

namespace qm::lane {

/// Moves the group that best continues each tracked line into that line's reserved group, then
/// fits every group that has the points for it and empties the rest.
void qmSearchBestGropuToLane(const Frame& frame, bool arc_fitted, RoadState& road,
                             GroupTable& groups);

}  // namespace qm::lane
