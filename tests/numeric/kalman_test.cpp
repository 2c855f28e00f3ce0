#include "src/numeric/kalman.h"

#include <cstring>

#include <opencv2/video/tracking.hpp>

#include "tests/numeric/opencv_oracle.h"

namespace qm {
namespace {

TEST(Kalman, ScalarFilterAgreesWithOpenCv) {
  QmKalmanState state;
  ::qmKalmanInit(&state, 0, 1);
  cv::KalmanFilter oracle(1, 1, 0, CV_64F);
  oracle.measurementMatrix.setTo(1);
  oracle.errorCovPost.setTo(1);
  oracle.processNoiseCov.setTo(1e-4);
  oracle.measurementNoiseCov.setTo(1e-4);
  for (const float z : {1.0f, 1.2f, 0.7f, 1.1f}) {
    oracle.predict();
    EXPECT_NEAR(::qmKalmanFilter(&state, z)->x, oracle.correct(Rows(1, {z})).at<double>(0), 1e-4);
  }
}

TEST(Kalman, PositionVelocityFilterLocksOntoARamp) {
  const float start[2] = {0, 0}, covariance[2][2] = {{1, 0}, {0, 1}};
  for (const float noise : {1e-5f, 1e-4f, 1e-3f, 1e-2f}) {
    QmKalman2DState state;
    qmKalman2DInit(&state, start, covariance, noise);
    for (int step = 1; step <= 100; ++step) qmKalman2DFilter(&state, 0.5f * step);
    EXPECT_NEAR(state.x[0], 50, 1e-2) << noise;
    EXPECT_NEAR(state.x[1], 0.5, 1e-2) << noise;
  }
}

TEST(Kalman, PositionVelocityCovarianceShrinksRowByRow) {
  const float start[2] = {0, 0}, covariance[2][2] = {{1, 0}, {0, 1}};
  QmKalman2DState state;
  qmKalman2DFilter(qmKalman2DInit(&state, start, covariance, 2), 4);
  // By hand: the predicted covariance is [[2, 1], [1, 1]] and the gain (1/2, 1/4).
  EXPECT_TRUE(Near(cv::Matx12f(state.x), Rows(1, {2, 1}), 1e-4));
  EXPECT_TRUE(Near(cv::Mat(2, 2, CV_32F, state.P), Rows(2, {1, 0.5, 0.75, 0.75}), 1e-4));
}

TEST(Kalman, PositionVelocityFilterStepsOverSeveralUnitsAtOnce) {
  const float start[2] = {0, 1}, covariance[2][2] = {{1, 0}, {0, 1}};
  QmKalman2DState state;
  qmKalman2DInit(&state, start, covariance, 2);
  qmKalman2DFilterOverSteps(&state, 4, 3, 1);
  // By hand: the predicted state is (3, 1), three steps on at the velocity; the covariance goes
  // on as over one step, [[2, 1], [1, 1]], and the gain is (1/2, 1/4).
  EXPECT_TRUE(Near(cv::Matx12f(state.x), Rows(1, {3.5, 1.25}), 1e-4));
  EXPECT_TRUE(Near(cv::Mat(2, 2, CV_32F, state.P), Rows(2, {1, 0.5, 0.75, 0.75}), 1e-4));

  // One step at a time is the unit step's filter, to the bit.
  QmKalman2DState unit, over;
  qmKalman2DInit(&unit, start, covariance, 1e-3f);
  qmKalman2DInit(&over, start, covariance, 1e-3f);
  for (const float z : {1.2f, 1.9f, 3.1f, 4.0f}) {
    qmKalman2DFilter(&unit, z);
    qmKalman2DFilterOverSteps(&over, z, 1, 1);
    EXPECT_EQ(std::memcmp(&unit, &over, sizeof unit), 0) << z;
  }
}

TEST(Kalman, PositionVelocityFilterFollowsARampOverUnevenSteps) {
  const float start[2] = {0, 0}, covariance[2][2] = {{1, 0}, {0, 1}};
  QmKalman2DState state;
  qmKalman2DInit(&state, start, covariance, 1e-4f);
  float t = 0;
  for (int i = 1; i <= 60; ++i) {
    // Mostly single steps, with a long one now and then and a few short ones.
    const float steps = i % 10 == 0 ? 6.0f : (i % 7 == 0 ? 0.5f : 1.0f);
    t += steps;
    qmKalman2DFilterOverSteps(&state, 0.5f * t, steps, 1);
    if (i > 20) {
      EXPECT_NEAR(state.x[0], 0.5f * t, 1e-2) << i;
    }
  }
  EXPECT_NEAR(state.x[1], 0.5, 1e-2);
}

// A measurement three steps after the last: the prediction, the covariance and the process noise
// span all three, so a move of 360 over them is a velocity of about 115 a step, where one step
// would make it 327.
TEST(Kalman, PositionVelocityFilterSpansTheStepsSinceTheLastMeasurement) {
  const float start[2] = {0, 0}, covariance[2][2] = {{1, 0}, {0, 10}};
  QmKalman2DState state;
  qmKalman2DInit(&state, start, covariance, 0.1f);
  state.Q[0][0] = state.Q[1][1] = 1;
  qmKalman2DFilterOverSteps(&state, 360, 3, 3);
  // By hand: the predicted covariance is [[1 + 9 * 10 + 3, 3 * 10], [3 * 10, 10 + 3]], so the
  // residual variance is 94.1 and the gain (94, 30) / 94.1.
  EXPECT_TRUE(Near(cv::Matx12f(state.x), Rows(1, {360 * 94 / 94.1, 360 * 30 / 94.1}), 1e-2));
  EXPECT_TRUE(Near(cv::Mat(2, 2, CV_32F, state.P),
                   Rows(2, {0.1 * 94 / 94.1, 0.1 * 30 / 94.1, 30 * 64.1 / 94.1, 13 * 64.1 / 94.1}),
                   1e-4));
}

TEST(Kalman, ConstantAccelerationFilterAgreesWithOpenCv) {
  constexpr double kDt = 0.12;
  const float start[3] = {40, 0, 0}, covariance[3][3] = {{1, 0, 0}, {0, 10, 0}, {0, 0, 10}};
  QmKalman3DState state;
  qmKalman3DInit(&state, start, covariance, kDt);
  cv::KalmanFilter oracle(3, 1, 0, CV_64F);
  oracle.transitionMatrix = Rows(3, {1, kDt, kDt * kDt / 2, 0, 1, kDt, 0, 0, 1});
  oracle.measurementMatrix = Rows(1, {1, 0, 0});
  oracle.processNoiseCov *= 1e-6;
  oracle.measurementNoiseCov *= 1e-4;
  oracle.statePost = Rows(3, {40, 0, 0});
  oracle.errorCovPost = Rows(3, {1, 0, 0, 0, 10, 0, 0, 0, 10});

  cv::RNG noise(1);
  for (double t = kDt; t < 6; t += kDt) {
    const auto z = static_cast<float>(40 - 3 * t - 0.4 * t * t + noise.gaussian(0.05));
    qmKalman3DFilter(&state, z);
    oracle.predict();
    const cv::Mat1d expected = oracle.correct(Rows(1, {z}));
    EXPECT_NEAR(state.pos, expected(0), 1e-4) << t;
    EXPECT_NEAR(state.vel, expected(1), 1e-4) << t;
    // The gain is rounded through float, which shows while it is still within 1e-4 of 1.
    EXPECT_NEAR(state.acc, expected(2), t < 1 ? 2e-4 : 1e-4) << t;
  }
}

}  // namespace
}  // namespace qm
