// Whether an object stands in a warning area. Working pixels. An area whose corners all coincide,
// as those of an unset or cleared one do, contains nothing.
#pragma once

#include "src/common/forward_records.h"
#include "src/common/geometry_types.h"

namespace qm::pipeline {

/// Of four corners.
[[nodiscard]] bool QuadrilateralContains(const _QM_FLOAT_POINT* corners, _QM_FLOAT_POINT point);

/// Of six corners; a quadrilateral among them repeats its fourth.
[[nodiscard]] bool PolygonContains(const _QM_FLOAT_POINT* corners, _QM_FLOAT_POINT point);

/// Whether an object's foot point can lie in the area: whether some whole working pixel of the
/// image does together with its neighbours to the right, below and diagonally, with
/// `PolygonContains` when `polygon` is set, else `QuadrilateralContains`. False for a corner that
/// is no finite number.
[[nodiscard]] bool HoldsAPixel(const _QM_FLOAT_POINT* corners, bool polygon);

/// The middle of the box's bottom edge.
[[nodiscard]] _QM_FLOAT_POINT FootPoint(const _AD_OBJECT_DETECT& object);

}  // namespace qm::pipeline
