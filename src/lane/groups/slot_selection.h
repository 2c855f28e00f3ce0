// Picks the pieces that look like long lane lines. They decide the vanishing point and the arcs.
#pragma once

#include "src/lane/lane_points.h"
#include "src/lane/road_state.h"

namespace qm::lane {

/// Marks the pieces that lie on tracked lines, and fills `selected`: markings first, then curbs.
void SelectSlots(const Frame& frame, const RoadState& road, PlanePoints& points,
                 SelectedSlots& selected);

/// True when the slots see the road from directions different enough to place a vanishing point.
[[nodiscard]] bool SpanTheRoad(const SelectedSlots& selected);

}  // namespace qm::lane
