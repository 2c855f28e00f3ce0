// Three small Kalman filters that take one scalar measurement a step. The records are plain values
// for the caller to embed; each belongs to one thread. The measurement noise must be positive.
#pragma once

#include "adas/kalman.h"
#include "src/numeric/fixed_matrix.h"

namespace qm {

/// Follows a constant.
using ::QmKalmanState;

void qmKalmanInit(QmKalmanState* state, float x0, float p0);
QmKalmanState* qmKalmanFilter(QmKalmanState* state, float z);

/// Follows a position and its velocity, in units per step.
struct QmKalman2DState {
  float x[2];     ///< position, velocity
  float F[2][2];  ///< transition
  float H[2];     ///< measurement row
  float Q[2][2];  ///< process noise
  float R;        ///< measurement noise
  float P[2][2];  ///< error covariance
  float K[2];     ///< last gain
};

QmKalman2DState* qmKalman2DInit(QmKalman2DState* state, const float x0[2], const float p0[2][2],
                                float measurement_noise);
QmKalman2DState* qmKalman2DFilter(QmKalman2DState* state, float z);
/// As `qmKalman2DFilter`, for a measurement taken `steps` steps after the last one (any positive
/// number): the velocity stays per step and the prediction moves the position on by `steps` times
/// it. The covariance, with the process noise that accumulates with time, is carried on over
/// `covariance_steps`: `steps` where the filter's noise is to grow with the time unseen, 1 where
/// its gains must stay as over one step (the update shrinks each row by its own gain, which keeps
/// P a covariance only over equal steps; carried over steps of other lengths it can turn negative).
/// One step of each gives exactly what `qmKalman2DFilter` gives.
QmKalman2DState* qmKalman2DFilterOverSteps(QmKalman2DState* state, float z, float steps,
                                           float covariance_steps);

/// Follows a value under constant acceleration; rates are per unit of the time step `dt`.
struct QmKalman3DState {
  float pos;  ///< `pos`, `vel` and `acc` are float copies of X
  float vel;
  float acc;
  float R;       ///< measurement noise
  __QM_MAT__ X;  ///< state, 3 x 1
  __QM_MAT__ H;  ///< measurement row, 1 x 3
  __QM_MAT__ F;  ///< transition
  __QM_MAT__ Q;  ///< process noise
  __QM_MAT__ P;  ///< error covariance
  __QM_MAT__ K;  ///< last gain, 3 x 1
};

void qmKalman3DInit(QmKalman3DState* state, const float x0[3], const float p0[3][3], float dt);
void qmKalman3DFilter(QmKalman3DState* state, float z);
/// The next prediction spans `dt`: the rates the state holds are per unit of time, so a step of
/// another length moves the value on by what that length gives.
void qmKalman3DSetStep(QmKalman3DState* state, float dt);

}  // namespace qm
