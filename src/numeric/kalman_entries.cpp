// The scalar filter of "adas/kalman.h", for a host.

#include "adas/kalman.h"
#include "src/numeric/kalman.h"

void qmKalmanInit(QmKalmanState* state, float x0, float p0) { qm::qmKalmanInit(state, x0, p0); }

QmKalmanState* qmKalmanFilter(QmKalmanState* state, float z) {
  return qm::qmKalmanFilter(state, z);
}
