// Small pure helpers on rectangles and numbers.
#pragma once

#include "src/common/geometry_types.h"

namespace qm {

/// Intersection over union; 0 when the overlap is a single row or column.
[[nodiscard]] float OverlapRatio(_QM_RECT a, _QM_RECT b);

/// Intersection over the larger area, edges inclusive; 1 when one contains the other.
[[nodiscard]] float fMaxOverlapRatio(_QM_FLOAT_RECT a, _QM_FLOAT_RECT b);

/// The share of `a` that `b` covers inside the 640 x 360 working image.
[[nodiscard]] float f_overlap_ratio(_QM_FLOAT_RECT a, _QM_FLOAT_RECT b);

/// Truncates toward zero.
[[nodiscard]] _QM_RECT rect_f2i(_QM_FLOAT_RECT rect);
[[nodiscard]] _QM_FLOAT_RECT rect_i2f(_QM_RECT rect);

/// A rectangle spans x .. x + width - 1 and y .. y + height - 1.
[[nodiscard]] bool PointInRect(_QM_POINT point, _QM_RECT rect);
[[nodiscard]] bool FloatPointInRect(_QM_FLOAT_POINT point, _QM_FLOAT_RECT rect);

[[nodiscard]] int LimitInt(int value, int low, int high);

/// Sorts `values` in descending order and returns the median (the upper one for an even count).
/// Fewer than three values give 0 and stay as they are.
float findMidShift(int count, float* values);

}  // namespace qm
