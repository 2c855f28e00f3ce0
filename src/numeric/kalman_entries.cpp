// The scalar filter of "adas/kalman.h", for a host.

#include "adas/kalman.h"
#include "src/numeric/kalman.h"

void qmKalmanInit(QmKalmanState* state, float x0, float p0) {
  if (state != nullptr) qm::qmKalmanInit(state, x0, p0);
}

QmKalmanState* qmKalmanFilter(QmKalmanState* state, float z) {
  return state != nullptr ? qm::qmKalmanFilter(state, z) : nullptr;
}
