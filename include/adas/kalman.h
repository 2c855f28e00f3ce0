/* A Kalman filter that follows a constant through one scalar measurement a step, for a host that
 * smooths values of its own. The library's own code does not use it. The record is a plain value
 * for the caller to keep; each record belongs to one thread. All in float. */
#pragma once

#include "adas/export.h"

typedef struct QmKalmanState {
  float x; /* estimate */
  float A; /* transition factor */
  float H; /* measurement factor */
  float Q; /* process noise */
  float R; /* measurement noise; must be positive */
  float P; /* error covariance */
  float K; /* gain of the last step */
} QmKalmanState;
ADAS_ASSERT_SIZE(QmKalmanState, 28);

ADAS_BEGIN_C

/* Starts at estimate x0 with covariance p0; A = H = 1, Q = R = 1e-4. Nothing for a null state. */
ADAS_API void qmKalmanInit(QmKalmanState* state, float x0, float p0);
/* One predict and correct step with measurement z; returns `state`, or null for a null one. */
ADAS_API QmKalmanState* qmKalmanFilter(QmKalmanState* state, float z);

ADAS_END_C
