/*
 * Computes averages, spread, sorted order and polynomial fits on arrays that the caller owns. The
 * three sorts differ only in the key that they hand to one shared template, and the parabola fit
 * goes through the general curve fit. No state is kept between calls, but the sorts and the moving
 * average write into the caller's array.
 */
#include "src/forward/ranging/series.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "src/forward/core/group.h"
#include "src/numeric/polynomial_fit.h"

namespace qm::forward {
namespace {

/// NaN is ordered last, since a sort must be given a consistent order.
template <typename T, typename Key>
void SortByKey(T* items, int first, int last, Key key) {
  // Both ends are inclusive, so an empty range has `last` below `first`, and a single item needs
  // no sorting either.
  if (first >= last) return;
  std::sort(items + first, items + last + 1, [&key](const T& a, const T& b) {
    return key(a) < key(b) || (std::isnan(key(b)) && !std::isnan(key(a)));
  });
}

}  // namespace

float _std_array(int count, const float* values) {
  if (count < 2) return 0;
  const float mean = MeanFilter(values, count);
  float squares = 0;
  for (int i = 0; i < count; ++i) squares += (values[i] - mean) * (values[i] - mean);
  return std::min(std::sqrt(squares / static_cast<float>(count)), 31.0f);
}

float MeanFilter(const float* values, int count) {
  return count > 0 ? std::accumulate(values, values + count, 0.0f) / static_cast<float>(count) : 0;
}

float qmAvgMoving(float* values, int count) {
  if (count < 2) return MeanFilter(values, count);
  if (count == 2) return values[1] = MeanFilter(values, 2);
  // From here on the newest value is overwritten unread: 10, 11, 12, 13, 20 gives a span of 4 and
  // 13 + 3 / 4 = 13.75.
  const int span = std::min(count - 1, 12);
  const float previous = values[count - 2];
  return values[count - 1] =
             previous + (previous - values[count - span - 1]) / static_cast<float>(span);
}

float qmAvgDifference(const float* values, int count) {
  // The successive differences telescope, so the two end values alone decide the mean.
  return count < 2 ? 0 : (values[count - 1] - values[0]) / static_cast<float>(count - 1);
}

void qmQuickSortFloatData(float* values, int first, int last) {
  SortByKey(values, first, last, [](float value) { return value; });
}

void quickSortArr(float* values, int first, int last) {
  // Negating the key turns the order round, yet a NaN stays NaN and still goes last.
  SortByKey(values, first, last, [](float value) { return -value; });
}

void qmQuickSortFloatPtIndex(_QM_FLOAT_PT_INDEX* points, int first, int last) {
  SortByKey(points, first, last, [](const _QM_FLOAT_PT_INDEX& point) { return point.key; });
}

void DaxCalculateCurveParameter(const _QM_FLOAT_POINT* points, int terms, int count,
                                double* coefficients) {
  // The fit takes the count before the terms, the reverse of this signature; both are integers, so
  // a swap would compile.
  FitPolynomial(points, count, terms, coefficients);
}

void FitParabolaOverTime(const float* values, const float* times_s, int count,
                         double (&coefficients)[3]) {
  _QM_FLOAT_POINT points[kHistoryCapacity];
  // Time goes in as y because the fit solves x(y). A count above `kHistoryCapacity` would overrun
  // `points`.
  for (int i = 0; i < count; ++i) points[i] = {values[i], times_s[i]};
  DaxCalculateCurveParameter(points, 3, count, coefficients);
}

}  // namespace qm::forward
