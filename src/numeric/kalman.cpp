/*
 * Runs predict-and-correct filters whose whole memory is the caller's record, which an init
 * function must fill before the first measurement. The scalar and two-state filters write the
 * matrix algebra out in float. The three-state filter works on double matrices in four steps that
 * hand over through X, P and K in the record, and then refreshes its float copies.
 */
#include "src/numeric/kalman.h"

#include <cmath>

namespace qm {
namespace {

constexpr float kMeasurementNoise = 1e-4f;
constexpr float kScalarProcessNoise = 1e-4f;
constexpr float kVelocityProcessNoise = 1e-5f;
constexpr double kAccelerationProcessNoise = 1e-6;

// Init and filter both end with this, so the float copies match X when they return.
void PublishState(QmKalman3DState& s) {
  s.pos = static_cast<float>(s.X.data[0][0]);
  s.vel = static_cast<float>(s.X.data[1][0]);
  s.acc = static_cast<float>(s.X.data[2][0]);
}

/// out = a * p * a'.
void Propagate(const __QM_MAT__& a, const __QM_MAT__& p, __QM_MAT__* out) {
  // Two temporaries, because neither a product nor a transpose may be written onto its operand.
  __QM_MAT__ product, transposed;
  matMul(&a, &p, &product);
  matTrans(&a, &transposed);
  matMul(&product, &transposed, out);
}

// X = F X, then P = F P F' + Q. Both results pass through next, since matMul must not write onto
// an operand.
void Predict(QmKalman3DState& s) {
  __QM_MAT__ next;
  matMul(&s.F, &s.X, &next);
  matCopy(&next, &s.X);
  Propagate(s.F, s.P, &next);
  matAdd(&next, &s.Q, &s.P);
}

// K = P H' / (H P H' + R), with the predicted P. H P H' is 1 x 1, so a scalar division takes the
// place of a matrix inverse.
void ComputeGain(QmKalman3DState& s) {
  __QM_MAT__ measured_variance, h_transposed;
  Propagate(s.H, s.P, &measured_variance);
  const auto residual_variance = static_cast<float>(double{s.R} + measured_variance.data[0][0]);
  matTrans(&s.H, &h_transposed);
  matMul(&s.P, &h_transposed, &s.K);
  matScale(&s.K, 1.0f / residual_variance, &s.K);
}

void CorrectState(QmKalman3DState& s, float z) {
  __QM_MAT__ expected, correction;
  matMul(&s.H, &s.X, &expected);
  // K here is the gain of this same step; the 1 x 1 residual scales it into a correction of X.
  matScale(&s.K, static_cast<float>(double{z} - expected.data[0][0]), &correction);
  matAdd(&s.X, &correction, &s.X);
}

/// P = (I - K H) P.
void CorrectCovariance(QmKalman3DState& s) {
  __QM_MAT__ retained, product;
  // The size must be set first: matSetIndenQ fills the size it finds, and retained starts
  // uninitialised.
  matSet(&retained, 3, 3);
  matSetIndenQ(&retained, 1.0f);
  matMul(&s.K, &s.H, &product);
  matSub(&retained, &product, &retained);
  matMul(&retained, &s.P, &product);
  matCopy(&product, &s.P);
}

}  // namespace

void qmKalmanInit(QmKalmanState* state, float x0, float p0) {
  *state = {x0, 1.0f, 1.0f, kScalarProcessNoise, kMeasurementNoise, p0, 0.0f};
}

QmKalmanState* qmKalmanFilter(QmKalmanState* state, float z) {
  QmKalmanState& s = *state;
  const float x = s.A * s.x;
  const float p = std::fma(s.A * s.A, s.P, s.Q);
  // With A = H = 1, P = 1 and Q = R = 1e-4, p is 1.0001 and K about 0.9999, so the first
  // measurement all but replaces x0. P then falls to about 1e-4.
  s.K = p * s.H / std::fma(s.H * p, s.H, s.R);
  s.x = std::fma(s.K, std::fma(-s.H, x, z), x);
  s.P = std::fma(-s.H, s.K, 1.0f) * p;
  return state;
}

QmKalman2DState* qmKalman2DInit(QmKalman2DState* state, const float x0[2], const float p0[2][2],
                                float measurement_noise) {
  *state = {{x0[0], x0[1]},    {{1.0f, 1.0f}, {0.0f, 1.0f}},
            {1.0f, 0.0f},      {{kVelocityProcessNoise, 0.0f}, {0.0f, kVelocityProcessNoise}},
            measurement_noise, {{p0[0][0], p0[0][1]}, {p0[1][0], p0[1][1]}},
            {0.0f, 0.0f}};
  return state;
}

QmKalman2DState* qmKalman2DFilter(QmKalman2DState* state, float z) {
  return qmKalman2DFilterOverSteps(state, z, 1.0f, 1.0f);
}

QmKalman2DState* qmKalman2DFilterOverSteps(QmKalman2DState* state, float z, float steps,
                                           float covariance_steps) {
  QmKalman2DState& s = *state;
  // F P F' + Q for the transition [[1, t], [0, 1]], written out. Each product by a step of 1 is
  // exact, so the unit step sums the same terms in the same order as it always has.
  const float t = covariance_steps;
  // The process noise grows linearly with t, the velocity's share with its square: for P =
  // identity and t = 2, p00 = 1 + 4 + 2 * Q[0][0].
  const float p00 = s.P[0][0] + t * s.P[0][1] + t * s.P[1][0] + t * t * s.P[1][1] + t * s.Q[0][0];
  const float p01 = s.P[0][1] + t * s.P[1][1] + t * s.Q[0][1];
  const float p10 = s.P[1][0] + t * s.P[1][1] + t * s.Q[1][0];
  const float p11 = s.P[1][1] + t * s.Q[1][1];
  const float position = s.F[0][0] * s.x[0] + steps * s.F[0][1] * s.x[1];
  const float velocity = s.F[1][0] * s.x[0] + s.F[1][1] * s.x[1];

  // H picks from the predicted covariance; with H = [1, 0], g0 = p00 and g1 = p10. A positive R
  // keeps the division below away from zero when p00 is not negative.
  const float g0 = p00 * s.H[0] + p01 * s.H[1];
  const float g1 = p10 * s.H[0] + p11 * s.H[1];
  const float residual_variance = s.H[0] * g0 + s.H[1] * g1 + s.R;
  s.K[0] = g0 / residual_variance;
  s.K[1] = g1 / residual_variance;

  const float residual = z - (s.H[0] * position + s.H[1] * velocity);
  s.x[0] = position + s.K[0] * residual;
  s.x[1] = velocity + s.K[1] * residual;

  // Each row shrinks by its own gain. For the velocity row that is not (I - K H) P, but the noise
  // figures of every user are tuned to this form.
  s.P[0][0] = (1.0f - s.K[0]) * p00;
  s.P[0][1] = (1.0f - s.K[0]) * p01;
  s.P[1][0] = (1.0f - s.K[1]) * p10;
  s.P[1][1] = (1.0f - s.K[1]) * p11;
  return state;
}

void qmKalman3DInit(QmKalman3DState* state, const float x0[3], const float p0[3][3], float dt) {
  QmKalman3DState& s = *state;
  const double step = dt;
  constexpr double kQ = kAccelerationProcessNoise;
  s.R = kMeasurementNoise;
  // Entries left out of the braces become zero.
  s.H = {1, 3, {{1.0, 0.0, 0.0}}};
  s.F = {3, 3, {{1.0, step, step * step / 2}, {0.0, 1.0, step}, {0.0, 0.0, 1.0}}};
  s.Q = {3, 3, {{kQ, 0.0, 0.0}, {0.0, kQ, 0.0}, {0.0, 0.0, kQ}}};
  matSet(&s.K, 3, 1);
  matSet(&s.X, 3, 1);
  matSet(&s.P, 3, 3);
  for (int i = 0; i < 3; ++i) {
    s.X.data[i][0] = x0[i];
    for (int j = 0; j < 3; ++j) s.P.data[i][j] = p0[i][j];
  }
  PublishState(s);
}

// Changes the transition alone: X, P and Q stay as they are, so the process noise added per step
// does not follow dt. For dt = 0.5 the acceleration term is 0.125.
void qmKalman3DSetStep(QmKalman3DState* state, float dt) {
  const double step = dt;
  state->F.data[0][1] = step;
  state->F.data[0][2] = step * step / 2;
  state->F.data[1][2] = step;
}

// The order is fixed: the gain needs the predicted P, the state needs the new gain, and P is
// corrected from that gain last.
void qmKalman3DFilter(QmKalman3DState* state, float z) {
  Predict(*state);
  ComputeGain(*state);
  CorrectState(*state, z);
  CorrectCovariance(*state);
  PublishState(*state);
}

}  // namespace qm
