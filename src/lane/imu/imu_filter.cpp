#include "src/lane/imu/imu_filter.h"

#include <algorithm>
#include <optional>

#include "src/lane/geometry/rotation.h"
#include "src/lane/imu/imu_samples.h"
#include "src/numeric/matrix_inverse.h"

namespace qm::lane {
namespace {

using F = ImuFilter;

// The measurements: specific force in camera axes (3), wheel speed, the size of gravity.
constexpr int kSpeedRow = 3;
constexpr int kGravityRow = 4;
constexpr int kMeasurements = 5;
using Innovation = cv::Matx<float, kMeasurements, kMeasurements>;

struct Measurement {
  cv::Vec<float, kMeasurements> residual;
  cv::Matx<float, kMeasurements, F::kStates> jacobian;
  Innovation noise;
};

F::Covariance ProcessNoise() {
  F::Covariance noise;
  const auto fill = [&noise](int first, int end, float value) {
    for (int row = first; row < end; ++row) {
      for (int column = first; column < end; ++column) noise(row, column) = value;
    }
  };
  noise(F::kSpeed, F::kSpeed) = noise(F::kAcceleration, F::kAcceleration) = 1e-6f;
  fill(F::kAccBias, F::kGravityVector, 1e-12f);
  fill(F::kGravityVector, F::kStates, 1e-10f);
  return noise;
}

// The far end of the residual's normal spread: its squared size against the innovation's
// covariance, which for five measurements lies below 36 but once in a million samples. Beyond it
// the sample tells of a fault, not of a motion.
constexpr float kFarthestResidual = 100;
// A longer run of samples that the filter did not expect is no fault of one sample: either the
// vehicle did what the filter has not followed (a hard stop), or the sensor has gone on failing.
// Taking such samples in would let a lasting fault bend the state for good, so the filter starts
// again from its start-up estimate, at the wheel speed, and judges what follows afresh: half a
// second on.
constexpr int kMostOutliersInARow = 50;

void Predict(const cv::Vec3f& raw_rate, double dt_s, ImuFilter& filter) {
  const Vec3 raw_turn = Vec3(raw_rate) * dt_s;
  const Vec3 bias_turn = Vec3(filter.Vector(F::kGyroBias)) * dt_s;
  const Mat3 turn_back = RotationOf(raw_turn - bias_turn).t();
  const Vec3 gravity = turn_back * Vec3(filter.Vector(F::kGravityVector));
  filter.g_state[F::kSpeed] += static_cast<float>(filter.g_state[F::kAcceleration] * dt_s);
  filter.SetVector(F::kGravityVector, gravity);

  F::Covariance transition = F::Covariance::eye();
  transition(F::kSpeed, F::kAcceleration) = static_cast<float>(dt_s);
  SetBlock(transition, F::kGravityVector, F::kGyroBias,
           -dt_s * Skew(RotationOf(raw_turn).t() * gravity) * LeftJacobian(bias_turn));
  SetBlock(transition, F::kGravityVector, F::kGravityVector, turn_back);
  filter.g_cov = transition * filter.g_cov * transition.t() + ProcessNoise();
}

Measurement Measure(const _Qm_Imu_data_& sample, const cv::Matx33f& to_camera,
                    const ImuFilter& filter) {
  // Where the sensor sits from the point the vehicle turns about, in camera axes (m).
  const cv::Vec3f lever_arm(0.0f, -1.24f, 9.0f);
  // A driving vehicle shakes far more than the standing one on which the noise was measured.
  constexpr float kDrivingNoiseFactor = 10'000;

  const cv::Vec3f raw_rate(sample.fGyro);
  const cv::Vec3f rate = to_camera * (raw_rate - filter.Vector(F::kGyroBias));
  const cv::Vec3f gravity = filter.Vector(F::kGravityVector);
  const float speed = filter.g_state[F::kSpeed];
  const cv::Vec3f velocity(0, 0, speed + lever_arm[2] * static_cast<float>(cv::norm(raw_rate)));
  const cv::Vec3f expected_force = rate.cross(rate.cross(lever_arm)) + rate.cross(velocity) +
                                   cv::Vec3f(0, 0, filter.g_state[F::kAcceleration]) +
                                   to_camera * (filter.Vector(F::kAccBias) + gravity);
  const cv::Vec3f force_error = to_camera * cv::Vec3f(sample.fAcc) - expected_force;
  const auto gravity_size = static_cast<float>(cv::norm(gravity));

  Measurement m;
  m.residual = {force_error[0], force_error[1], force_error[2], sample.fSpeed - speed,
                kGravity - gravity_size};

  m.jacobian(0, F::kSpeed) = rate[1];
  m.jacobian(1, F::kSpeed) = -rate[0];
  m.jacobian(2, F::kAcceleration) = 1;
  SetBlock(m.jacobian, 0, F::kAccBias, to_camera);
  SetBlock(m.jacobian, 0, F::kGyroBias, cv::Matx33f(Skew(velocity)) * to_camera);
  SetBlock(m.jacobian, 0, F::kGravityVector, to_camera);
  m.jacobian(kSpeedRow, F::kSpeed) = 1;
  for (int axis = 0; axis < 3; ++axis) {
    m.jacobian(kGravityRow, F::kGravityVector + axis) = gravity[axis] / gravity_size;
  }

  SetBlock(m.noise, 0, 0, kDrivingNoiseFactor * filter.g_cov_a);
  m.noise(kSpeedRow, kSpeedRow) = 0.01f;
  m.noise(kGravityRow, kGravityRow) = 1e-6f;
  return m;
}

// Zero for a singular matrix.
Innovation Inverse(const Innovation& matrix) {
  InlineMatrix<kMeasurements, kMeasurements> in;
  InlineMatrix<kMeasurements, kMeasurements> out;
  qmMatSetVal(&in, matrix.val);
  qmMatInv5(&in, &out);
  return Innovation(out[0]);
}

/// What became of a sample: taken in, passed over, or the last of too long a run passed over.
enum class Verdict { kTaken, kPassedOver, kLost };

// Changes nothing but the run of samples passed over unless the sample is taken.
Verdict Correct(const Measurement& m, ImuFilter& filter) {
  F::Covariance& cov = filter.g_cov;
  const auto cross = cov * m.jacobian.t();
  const Innovation inverse = Inverse(m.jacobian * cross + m.noise);
  if ((m.residual.t() * inverse * m.residual)(0) > kFarthestResidual) {
    return ++filter.outliers_in_a_row < kMostOutliersInARow ? Verdict::kPassedOver : Verdict::kLost;
  }
  filter.outliers_in_a_row = 0;
  const auto gain = cross * inverse;
  filter.g_state += gain * m.residual;
  cov = (F::Covariance::eye() - gain * m.jacobian) * cov;
  cov = 0.5f * (cov + cov.t());
  return Verdict::kTaken;
}

// One sample. A sample that the filter must not take (a rate that no vehicle turns at, or a
// residual far beyond the noise) is passed over as if it had not come: the state is carried over
// its interval as if the vehicle had not turned in it, and nothing is learnt from it. The last of
// too long a run of them restarts the filter instead.
void Step(const _Qm_Imu_data_& sample, double dt_s, const cv::Matx33f& to_camera,
          ImuFilter& filter) {
  if (IsVehicleTurn(sample)) {
    const F::State state = filter.g_state;
    const F::Covariance cov = filter.g_cov;
    Predict(cv::Vec3f(sample.fGyro), dt_s, filter);
    const Verdict verdict = Correct(Measure(sample, to_camera, filter), filter);
    if (verdict == Verdict::kTaken) return;
    filter.g_state = state;
    filter.g_cov = cov;
    if (verdict == Verdict::kLost) {
      filter.Restart();
      filter.g_state[F::kSpeed] = sample.fSpeed;
      return;
    }
  }
  Predict(filter.Vector(F::kGyroBias), dt_s, filter);
}

}  // namespace

bool AdvanceFilter(int64_t time_ms, ImuState& imu) {
  ImuFilter& filter = imu.filter;
  if (!imu.g_InitalSuccessFlag) return false;

  // Up to the sample after the one at `time_ms`, as far as samples have arrived; up to the newest
  // when no sample is at that time, as when the host's clocks disagree.
  const ImuSamples& samples = imu.g_ImuDataBuffer;
  const std::optional<int64_t> match = MatchSample(samples, time_ms);
  const int64_t last = match ? std::min(*match + 1, samples.newest()) : samples.newest();
  // While the stamps advance normally, a time no later than the last sample used finds nothing
  // new; across a fault of the stamps only the samples' numbers tell what is new.
  const bool later = filter.g_nVehicleLastUpdateTime < time_ms;
  const bool times_tell =
      filter.last_sample >= samples.oldest() && StampsAdvanceSince(samples, filter.last_sample);
  if (!later && (times_tell || last <= filter.last_sample)) return false;

  // After a pause longer than the ring the filter catches up without a step.
  const int64_t first =
      filter.last_sample >= samples.oldest() ? filter.last_sample : samples.newest();
  for (int64_t i = first + 1; i <= last; ++i) {
    Step(samples[i], static_cast<double>(StepMs(samples, i)) / 1e3, imu.g_fRci, filter);
    if (!filter.IsFinite()) filter.Restart();
  }
  filter.last_sample = std::max({filter.last_sample, first, last});
  filter.g_nVehicleLastUpdateTime = samples[filter.last_sample].nTimeStamp;
  imu.g_RotationBufferR0 = TiltAgainstGravity(imu);
  return true;
}

cv::Matx33f TiltAgainstGravity(const ImuState& imu) {
  const Vec3 up = imu.g_fRci * imu.filter.Vector(F::kGravityVector);
  return RotationOf(RotationBetween({0, 1, 0}, -cv::normalize(up)));
}

}  // namespace qm::lane
