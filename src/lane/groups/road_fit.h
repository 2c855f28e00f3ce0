// Runs the frame's road fit: the vanishing point, then the arc fit or the IMU-aided tracking.
#pragma once

#include "src/lane/geometry/road_geometry.h"
#include "src/lane/road_state.h"

namespace qm::lane {

struct RoadFit {
  SelectedSlots g_TureVanishPointArray;
  /// Set for good once both main lines have matured: the curvature is then restrained lightly.
  bool g_nShortLaneFlag = false;
  bool g_nConfidenceLane = false;  ///< The IMU-aided fit found a believable roll.
};

/// Selects slots and fits the road to them. The slots that became arcs are emptied, so that their
/// points reach the grouping only once. Returns how many slots went into a fit.
int QmGetRadiusAndIntercepFromSourceImage(const Frame& frame, const RoadState& road,
                                          PlanePoints& points, RoadGeometry& geometry,
                                          RoadFit& fit);

/// Restarts the IMU-aided tracking with the current camera, and tells the IMU how it is mounted.
void QmConfigImuStatus(RoadGeometry& geometry);

}  // namespace qm::lane
