// Arc groups: the fitted arcs as point groups, which reach from the camera to far beyond the
// markings that they were fitted to.
#pragma once

#include "src/lane/geometry/road_geometry.h"
#include "src/lane/point_group.h"

namespace qm::lane {

/// Joins the markings that lie on one of the previous frame's arcs, such as the dashes of a line,
/// into one slot. `horizon_row` is in working pixels.
void QmConnectOptimizationPt(const GroupTable& last_arcs, int horizon_row,
                             LanePointArray& markings);

/// The same along the arcs' own image points, while their groups still hold them.
void QmArcConnectOptimizationPt(const GroupTable& arcs, int horizon_row, LanePointArray& markings);

/// Makes group k of `arcs` the arc of selected slot k, where the fit found one.
void QmCalArcPoint(const RoadGeometry& geometry, const SelectedSlots& selected, GroupTable& arcs);

/// Hands each arc to the generated group that lies on it.
void QmConnectCirlularArcGroup(GroupTable& arcs, GroupTable& groups);

/// Adds the arcs that no group took as groups of their own.
void QmAddRemainderCirlularArcGroup(const GroupTable& arcs, GroupTable& groups);

/// Empties the plain groups that show the same marking as an arc.
void QmDeleteRepetitiveGroup(GroupTable& groups);

}  // namespace qm::lane
