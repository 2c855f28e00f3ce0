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

/// The middle of the box's bottom edge.
[[nodiscard]] _QM_FLOAT_POINT FootPoint(const _AD_OBJECT_DETECT& object);

}  // namespace qm::pipeline
