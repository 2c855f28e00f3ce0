#pragma once

#include "src/common/geometry_types.h"

/// Point-in-region tests for the warning areas. The tested point comes last. Except in
/// `InOrOutPolygon`, coordinates are truncated to whole pixels, the boundary counts as inside and
/// the corners may turn either way. Re-entrant.
namespace qm {

bool PointInTriangle(_QM_FLOAT_POINT a, _QM_FLOAT_POINT b, _QM_FLOAT_POINT c, _QM_FLOAT_POINT p);

/// The quadrilateral may be concave. One whose corners all coincide contains every point.
bool QmPointInRect(_QM_FLOAT_POINT p0, _QM_FLOAT_POINT p1, _QM_FLOAT_POINT p2, _QM_FLOAT_POINT p3,
                   _QM_FLOAT_POINT p);

/// Tests the pentagon p0..p4; a warning area's sixth corner is accepted and plays no part.
bool QmPointInPolygon(_QM_FLOAT_POINT p0, _QM_FLOAT_POINT p1, _QM_FLOAT_POINT p2,
                      _QM_FLOAT_POINT p3, _QM_FLOAT_POINT p4, _QM_FLOAT_POINT p5,
                      _QM_FLOAT_POINT p);

/// Even-odd test against any polygon of `count` vertices.
bool InOrOutPolygon(int count, const float* xs, const float* ys, float px, float py);

}  // namespace qm
