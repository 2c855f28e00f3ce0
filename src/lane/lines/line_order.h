// Keeps the lines in the slots that their places call for as the vehicle crosses them.
#pragma once

#include "src/lane/geometry/road_geometry.h"
#include "src/lane/road_state.h"

namespace qm::lane {

/// True when the slots should be worked out again. It is false while a line that has just been
/// crossed is still close to the camera's axis, so that it does not change sides back and forth.
[[nodiscard]] bool QmReCheckSortLaneOrder(RoadState& road);

/// Gives the lines their slots, unless the image contradicts the result.
void qmDaxChangeLaneOrder(const Frame& frame, const RoadGeometry& geometry, RoadState& road);

/// A line's point in working pixels, `beyond_mm` past the nearest road in view. It is drawn with
/// the road's common heading and curvature.
[[nodiscard]] _QM_POINT LinePixel(const Frame& frame, const RoadGeometry& geometry,
                                  const RoadState& road, const LaneLine& line, double beyond_mm);

}  // namespace qm::lane
