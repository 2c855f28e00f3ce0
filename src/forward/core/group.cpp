#include "src/forward/core/group.h"

#include "src/common/numeric_cast.h"
#include "src/forward/core/recent_values.h"

namespace qm::forward {

void StartFilter(QmKalman2DState& filter, float position, float measurement_noise) {
  const float state[2] = {position, 0};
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

int shrink_group(_AD_GROUP& group, int count) {
  DropOldest(group.pCenterHist, group.nHistNum, count);
  DropOldest(group.stDispHist, group.nHistNum, count);
  DropOldest(group.stScaleHist, group.nHistNum, count);
  DropOldest(group.fHist, group.nHistNum, count);
  DropOldest(group.stRectHist, group.nHistNum, count);
  DropOldest(group.stRectHist2, group.nHistNum, count);
  group.nHistNum -= count;
  return group.nHistNum;
}

void TakeClassSizeLimits(_AD_GROUP& group) {
  const ClassSize& size = SizeOfClass(group.nClass);
  group.nMinWidthMm = SaturateCast(size.width.min);
  group.nMaxWidthMm = SaturateCast(size.width.max);
  group.nMinHeightMm = SaturateCast(size.height.min);
  group.nMaxHeightMm = SaturateCast(size.height.max);
}

}  // namespace qm::forward
