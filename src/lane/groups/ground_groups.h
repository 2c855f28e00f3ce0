// Point groups from the slots that no arc was fitted to, and the tests that weed groups out.
#pragma once

#include "src/lane/geometry/road_geometry.h"
#include "src/lane/road_state.h"

namespace qm::lane {

/// One group for each slot with points, as far as the table reaches.
void QmGenerateGroupFormSegPoint(const PlanePoints& points, GroupTable& groups);

/// Projects the generated groups onto the road ahead.
void QmCalPointWorldDist(const RoadGeometry& geometry, GroupTable& groups);

/// Empties generated groups that are mere specks.
void QmCheckGroupValid(const Frame& frame, GroupTable& groups);

/// Empties fitted groups that are too short, or bend more tightly than a road.
void QmAnalysisGroupReasonable(GroupTable& groups);

}  // namespace qm::lane
