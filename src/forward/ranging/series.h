#pragma once

#include "adas/forward_helpers.h"
#include "src/common/geometry_types.h"

/// Statistics and fits over short series of numbers. Re-entrant; nothing allocates.
namespace qm::forward {

/// The population standard deviation, at most 31; 0 for fewer than two values.
float _std_array(int count, const float* values);

/// The mean; 0 without values.
float MeanFilter(const float* values, int count);
inline float CumulativeMovingAverage(const float* values, int count) {
  return MeanFilter(values, count);
}

/// Replaces the newest value by the one before it, carried on along the trend of up to twelve
/// values, and returns it. Of two values it takes the mean.
float qmAvgMoving(float* values, int count);

/// The mean of the successive differences; 0 for fewer than two values.
float qmAvgDifference(const float* values, int count);

/// Sort `values[first..last]`: the first ascending, the others descending. NaN goes to the end.
void qmQuickSortFloatData(float* values, int first, int last);
void quickSortArr(float* values, int first, int last);
inline void quickDeltDist(float* values, int first, int last) { quickSortArr(values, first, last); }

using _QM_FLOAT_PT_INDEX = ::_QM_FLOAT_PT_INDEX;

/// Sorts `points[first..last]` by ascending key.
void qmQuickSortFloatPtIndex(_QM_FLOAT_PT_INDEX* points, int first, int last);

/// The least-squares polynomial x(y) with `terms` coefficients, in ascending powers.
void DaxCalculateCurveParameter(const _QM_FLOAT_POINT* points, int terms, int count,
                                double* coefficients);

/// The least-squares parabola through up to `kHistoryCapacity` values at `times_s`, the seconds
/// since the first.
void FitParabolaOverTime(const float* values, const float* times_s, int count,
                         double (&coefficients)[3]);

}  // namespace qm::forward
