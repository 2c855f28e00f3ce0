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

/// Empties fitted groups that are too short, or bend more tightly than a road. A group too short
/// alone counts what the frame analysed just before showed along its curve where this frame shows
/// none, that paint moved by the vehicle's travel since, unless that frame showed a piece on the
/// curve long enough alone. Keeps this frame's candidates' points for the next frame.
void QmAnalysisGroupReasonable(const Frame& frame, EarlierCandidates& earlier, GroupTable& groups);

}  // namespace qm::lane
