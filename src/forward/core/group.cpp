/*
 * Does the arithmetic on a tracked object's record: it starts and steps the Kalman filters,
 * measures time over the history, trims that history and resets the size bands. The time helpers
 * read `llTimeHist`, oldest first, and turn milliseconds into seconds. The filter helpers adapt a
 * step of uneven length to the tuned step that the filters are set up for.
 */
#include "src/forward/core/group.h"

#include <algorithm>

#include "src/common/numeric_cast.h"
#include "src/forward/core/recent_values.h"

namespace qm::forward {

void StartFilter(QmKalman2DState& filter, float position, float measurement_noise) {
  const float state[2] = {position, 0};
  // The velocity is only assumed to be 0, so it gets ten times the position's variance and the
  // first measurements can move it quickly.
  const float covariance[2][2] = {{1, 0}, {0, 10}};
  qmKalman2DInit(&filter, state, covariance, measurement_noise);
}

void StartFilter(QmKalman3DState& filter, float position, float velocity, float period_s) {
  const float state[3] = {position, velocity, 0};
  const float covariance[3][3] = {{1, 0, 0}, {0, 10, 0}, {0, 0, 10}};
  qmKalman3DInit(&filter, state, covariance, period_s);
}

float Filter(QmKalman2DState& filter, float measurement) {
  qmKalman2DFilter(&filter, measurement);
  return filter.x[0];
}

float FilterOverStep(QmKalman2DState& filter, float measurement, float step_s) {
  qmKalman2DFilterOverSteps(&filter, measurement, step_s / kTrackingStepS, 1);
  return filter.x[0];
}

// `entries` must be below `nHistNum`. The times are subtracted as integers, since a float cannot
// hold a large millisecond count exactly.
float SecondsOver(const _AD_GROUP& group, int entries) {
  const int newest = group.nHistNum - 1;
  return static_cast<float>(
      static_cast<double>(group.llTimeHist[newest] - group.llTimeHist[newest - entries]) / 1000);
}

float MeanStepS(const _AD_GROUP& group, int entries) {
  if (entries <= 0) return kTrackingStepS;
  const int newest = group.nHistNum - 1;
  const auto span_ms =
      static_cast<double>(group.llTimeHist[newest] - group.llTimeHist[newest - entries]);
  // Equal or backward times give a mean of zero or less, which is lifted to the shortest step.
  return std::max(static_cast<float>(span_ms / entries / 1000), kShortestTrackingStepS);
}

bool HasHistoryOf(const _AD_GROUP& group, int entries, int ago) {
  const int count = group.nHistNum - ago;
  if (count < std::min(entries, kFewestForSpeed)) return false;
  if (count >= entries) return true;
  const double tuned_ms = 1000 * double{kTrackingStepS};
  const auto span_ms = static_cast<double>(group.llTimeHist[count - 1] - group.llTimeHist[0]);
  // For 20 entries this asks for 18.5 tuned steps. With frames twice as far apart, 11 entries are
  // enough: their 10 gaps last 20 tuned steps, while 10 entries last only 18.
  return span_ms >= (entries - 1.5) * tuned_ms;
}

void EntryTimes(const _AD_GROUP& group, int count, float* times_s) {
  const int first = group.nHistNum - count;
  for (int i = 0; i < count; ++i) {
    times_s[i] = static_cast<float>(
        static_cast<double>(group.llTimeHist[first + i] - group.llTimeHist[first]) / 1000);
  }
}

void FilterOverStep(QmKalman3DState& filter, float measurement, float step_s, float tuned_step_s) {
  // The noise is scaled for this call only. Without the restore below, two steps of double length
  // would leave it four times too large instead of doubling it each time.
  const __QM_MAT__ tuned_noise = filter.Q;
  const double ratio = double{step_s} / double{tuned_step_s};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) filter.Q.data[row][column] *= ratio;
  }
  qmKalman3DSetStep(&filter, step_s);
  qmKalman3DFilter(&filter, measurement);
  filter.Q = tuned_noise;
}

// All the histories must move together, or an index would mean different frames in each.
// `nHistNum` changes last because each move needs the old count: dropping 10 of 119 moves entries
// 10 to 118 down to 0 to 108.
int shrink_group(_AD_GROUP& group, int count) {
  DropOldest(group.pCenterHist, group.nHistNum, count);
  DropOldest(group.stDispHist, group.nHistNum, count);
  DropOldest(group.stScaleHist, group.nHistNum, count);
  DropOldest(group.fHist, group.nHistNum, count);
  DropOldest(group.stRectHist, group.nHistNum, count);
  DropOldest(group.stRectHist2, group.nHistNum, count);
  DropOldest(group.llTimeHist, group.nHistNum, count);
  group.nHistNum -= count;
  return group.nHistNum;
}

void TakeClassSizeLimits(_AD_GROUP& group) {
  const ClassSize& size = SizeOfClass(group.nClass);
  // An unbounded class has a limit of 1e10, which does not fit in an `int32_t`, so a plain cast
  // will not do.
  group.nMinWidthMm = SaturateCast(size.width.min);
  group.nMaxWidthMm = SaturateCast(size.width.max);
  group.nMinHeightMm = SaturateCast(size.height.min);
  group.nMaxHeightMm = SaturateCast(size.height.max);
}

}  // namespace qm::forward
