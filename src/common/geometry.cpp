/*
 * Stateless helpers for overlap, containment, conversion, limiting and medians. The three overlap
 * functions divide by different areas, so a threshold for one does not suit another: two 10 x 10
 * boxes shifted by 5 columns share 50 pixels, which gives 50 / 150 in OverlapRatio but 50 / 100 in
 * the other two.
 */
#include "src/common/geometry.h"

#include <algorithm>

#include "src/common/numeric_cast.h"

namespace qm {

float OverlapRatio(_QM_RECT a, _QM_RECT b) {
  const int width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const int height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  // Also needed for boxes that lie apart in both directions: their two negative sides would
  // multiply to a positive area.
  if (width <= 1 || height <= 1) return 0;
  const int common = width * height;
  const int both = a.width * a.height + b.width * b.height;
  return static_cast<float>(common) / static_cast<float>(both - common);
}

float fMaxOverlapRatio(_QM_FLOAT_RECT a, _QM_FLOAT_RECT b) {
  const float left = std::max(a.x, b.x);
  const float right = std::min(a.x + a.width - 1, b.x + b.width - 1);
  const float top = std::max(a.y, b.y);
  const float bottom = std::min(a.y + a.height - 1, b.y + b.height - 1);
  if (left >= right || top >= bottom) return 0;

  const float common = (bottom - top + 1) * (right - left + 1);
  const float area_a = a.width * a.height;
  const float area_b = b.width * b.height;
  // Containment counts as a full match: a 10 x 10 box inside a 20 x 20 one gives 1, not 100 / 400.
  if (2 * common == area_a + area_b || common == area_a || common == area_b) return 1;
  return common / std::max(area_a, area_b);
}

float f_overlap_ratio(_QM_FLOAT_RECT a, _QM_FLOAT_RECT b) {
  const float left = std::max({a.x, b.x, 0.0f});
  const float right = std::min({a.x + a.width, b.x + b.width, float{kWorkingWidth}});
  const float top = std::max({a.y, b.y, 0.0f});
  const float bottom = std::min({a.y + a.height, b.y + b.height, float{kWorkingHeight}});
  if (right <= left || bottom <= top) return 0;
  // The overlap is cut to the image but the area of a is not, so a box that is half outside
  // reaches 0.5 at most.
  return (bottom - top) * (right - left) / (a.width * a.height);
}

_QM_RECT rect_f2i(_QM_FLOAT_RECT rect) {
  return {SaturateCast<int>(rect.x), SaturateCast<int>(rect.y), SaturateCast<int>(rect.width),
          SaturateCast<int>(rect.height)};
}

_QM_FLOAT_RECT rect_i2f(_QM_RECT rect) {
  return {static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
          static_cast<float>(rect.height)};
}

bool PointInRect(_QM_POINT point, _QM_RECT rect) {
  return point.x >= rect.x && point.y >= rect.y && point.x < rect.x + rect.width &&
         point.y < rect.y + rect.height;
}

// The last column is inclusive at x + width - 1: with x 0 and width 10, 9.0 is inside and 9.5 is
// not.
bool FloatPointInRect(_QM_FLOAT_POINT point, _QM_FLOAT_RECT rect) {
  return point.x >= rect.x && point.y >= rect.y && point.x <= rect.x + rect.width - 1 &&
         point.y <= rect.y + rect.height - 1;
}

// Unlike std::clamp, this is defined for low above high: with 5 and 3, a value of 4 gives 5 and 6
// gives 3.
int LimitInt(int value, int low, int high) { return value < low ? low : std::min(value, high); }

float findMidShift(int count, float* values) {
  if (count < 3) return 0;
  // Selection, because std::sort may run off the array when a value is NaN.
  float* const end = values + count;
  // Each pass swaps the largest remaining value to the front of the rest, which costs quadratic
  // time.
  for (float* next = values; next != end; ++next) std::iter_swap(next, std::max_element(next, end));
  // For 9, 7, 4, 1 the index is 1 and the result 7.
  return values[(count - 1) / 2];
}

}  // namespace qm
