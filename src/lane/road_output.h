// The tracked lines as the road record that forward tracking and the warnings read.
#pragma once

#include "src/lane/geometry/road_geometry.h"
#include "src/lane/road_state.h"

namespace qm::lane {

/// Writes the lines that have been seen three times, and the distances to the main ones.
/// Once per frame: the lane velocity counts the calls.
void qmDaxGetRoadInfoOut(const Frame& frame, const RoadGeometry& geometry, RoadState& road,
                         __QM_ROAD_INFO& out);

/// Writes the camera's pose as the arc fit found it.
void QmGetUpdateRTMatrix(const RoadGeometry& geometry, RoadRotation& out);

/// The vehicle's speed across the lane in m/s, positive to the right. It is 0 until both main
/// lines have moved the same way for three frames (two in main-lane mode), unless there is only
/// one.
[[nodiscard]] float QmGetLaneVelo(const Frame& frame, RoadState& road);

/// Finds the columns at which the vehicle's sides meet the image's bottom row.
void QmInitialWheels(const _QM_SETTINGS& settings, RoadState& road);

}  // namespace qm::lane
