// Whether an object can stand in a warning area, and so whether a channel can work with a region.
// Working pixels unless stated. An area whose corners all coincide, as those of an unset or
// cleared one do, contains nothing.
#pragma once

#include "adas/layer.h"
#include "src/common/blind_spot_records.h"
#include "src/common/geometry_types.h"

namespace qm {

/// Of four corners.
[[nodiscard]] bool QuadrilateralContains(const _QM_FLOAT_POINT* corners, _QM_FLOAT_POINT point);

/// Of six corners; a quadrilateral among them repeats its fourth.
[[nodiscard]] bool PolygonContains(const _QM_FLOAT_POINT* corners, _QM_FLOAT_POINT point);

/// Whether an object's foot point can lie in the area: whether some whole working pixel of the
/// image does together with its neighbours to the right, below and diagonally, with
/// `PolygonContains` when `polygon` is set, else `QuadrilateralContains`. False for a corner that
/// is no finite number.
[[nodiscard]] bool HoldsAPixel(const _QM_FLOAT_POINT* corners, bool polygon);

/// How a channel reads the three areas of its region (`QmAreaShape`).
enum class AreaShape {
  kQuadrilaterals = QM_AREAS_QUADRILATERALS,
  kPolygons = QM_AREAS_POLYGONS,
  kDoor = QM_AREAS_DOOR
};

/// Whether an object can stand in the three areas as a channel of that shape reads them: a
/// passenger door is the bounds of the first area's four corners, which must span a working pixel
/// in both directions; a blind spot warns in any of its three areas, so one that `HoldsAPixel` will
/// do. The host's regions, the image-point file and the load region are all judged by this.
[[nodiscard]] bool HoldsAnObject(AreaShape shape, const ImgCalibPt& areas);

}  // namespace qm
