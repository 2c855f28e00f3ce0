#include "src/lane/imu/imu_samples.h"

#include <cstdlib>

#include "src/common/print.h"

namespace qm::lane {
namespace {

using Channel = float (_Qm_Imu_data_::*)[3];

struct Window {
  int64_t first = 0;
  int length = 0;
};

// The samples since the vehicle last moved, that moving sample included; none while it moves.
Window StandstillRun(const ImuSamples& samples, double still_below_mps) {
  if (samples.empty() || !(samples[samples.newest()].fSpeed < still_below_mps)) return {};
  int64_t first = samples.newest();
  while (first > samples.oldest() && !(samples[first].fSpeed > still_below_mps)) --first;
  return {first, static_cast<int>(samples.count() - first)};
}

cv::Vec3f Mean(const ImuSamples& samples, Window window, Channel channel) {
  cv::Vec3f sum;
  for (int i = 0; i < window.length; ++i) sum += cv::Vec3f(samples[window.first + i].*channel);
  return sum / static_cast<float>(window.length);
}

cv::Matx33f Covariance(const ImuSamples& samples, Window window, Channel channel) {
  const cv::Vec3f mean = Mean(samples, window, channel);
  cv::Matx33f sum;
  for (int i = 0; i < window.length; ++i) {
    const cv::Vec3f deviation = cv::Vec3f(samples[window.first + i].*channel) - mean;
    sum += deviation * deviation.t();
  }
  return sum * (1.0 / window.length);
}

}  // namespace

void StoreSample(const _Qm_Imu_data_& host_sample, ImuSamples& samples) {
  constexpr int64_t kLeadOverFramesMs = 30;
  constexpr float kRadiansPerDegree = 0.017453f;

  _Qm_Imu_data_& sample = samples.Add();
  sample.nTimeStamp = host_sample.nTimeStamp - kLeadOverFramesMs;
  for (int axis = 0; axis < 3; ++axis) {
    sample.fAcc[axis] = host_sample.fAcc[axis] * 0.001f;
    sample.fGyro[axis] = host_sample.fGyro[axis] * kRadiansPerDegree;
  }
  sample.fSpeed = host_sample.fSpeed / 3.6f;
}

int64_t FindSample(const ImuSamples& samples, int64_t time_ms) {
  constexpr int64_t kSamplePeriodMs = 10;
  for (int64_t number = samples.newest(); number >= samples.oldest(); --number) {
    if (std::abs(samples[number].nTimeStamp - time_ms) < kSamplePeriodMs) return number;
  }
  QM_PRINT("sorry search imudata time error!!!!!!!!!!!!!!!!!!!!!!!!\n");
  return samples.newest();
}

void EstimateAtStandstill(ImuState& imu) {
  constexpr double kStillBelowMps = 0.1;
  constexpr int kWindowSamples = 300;

  const ImuSamples& samples = imu.g_ImuDataBuffer;
  Window window = StandstillRun(samples, kStillBelowMps);
  if (window.length <= kWindowSamples) return;
  window.length = kWindowSamples;

  const cv::Vec3f force = Mean(samples, window, &_Qm_Imu_data_::fAcc);
  const double magnitude = cv::norm(force);
  if (!(magnitude > 0)) return;  // A dead accelerometer tells nothing of gravity.
  const cv::Vec3f gravity = force * (kGravity / magnitude);
  const cv::Vec3f acc_bias = force - gravity;
  imu.g_Gyro = Mean(samples, window, &_Qm_Imu_data_::fGyro);

  using F = ImuFilter;
  ImuFilter& filter = imu.filter;
  filter.g_nVehicleLastUpdateTime = samples[window.first + window.length - 1].nTimeStamp;
  filter.g_cov_a = Covariance(samples, window, &_Qm_Imu_data_::fAcc);
  filter.g_state[F::kSpeed] = filter.g_state[F::kAcceleration] = 0;
  filter.SetVector(F::kAccBias, acc_bias);
  filter.SetVector(F::kGyroBias, imu.g_Gyro);
  filter.SetVector(F::kGravityVector, gravity);

  F::Covariance& cov = filter.g_cov;
  cov(F::kSpeed, F::kSpeed) = cov(F::kAcceleration, F::kAcceleration) = 1;
  cov(F::kSpeed, F::kAcceleration) = cov(F::kAcceleration, F::kSpeed) = 0;
  SetBlock(cov, F::kAccBias, F::kAccBias, filter.g_cov_a * (cv::norm(acc_bias) / magnitude));
  SetBlock(cov, F::kGyroBias, F::kGyroBias, Covariance(samples, window, &_Qm_Imu_data_::fGyro));
  SetBlock(cov, F::kGravityVector, F::kGravityVector, filter.g_cov_a * (kGravity / magnitude));
  imu.g_InitalSuccessFlag = true;
}

void EstimateGyroBias(ImuState& imu) {
  constexpr double kStillBelowMps = 1.0;
  constexpr int kFewestSamples = 501;
  constexpr int64_t kRepeatAfterMs = 1000;

  const ImuSamples& samples = imu.g_ImuDataBuffer;
  const Window run = StandstillRun(samples, kStillBelowMps);
  if (run.length < kFewestSamples) return;
  const int64_t now_ms = samples[samples.newest()].nTimeStamp;
  if (now_ms - imu.filter.g_nVehicleLastUpdateTime <= kRepeatAfterMs) return;

  imu.g_Gyro = Mean(samples, run, &_Qm_Imu_data_::fGyro);
  imu.filter.g_nVehicleLastUpdateTime = now_ms;
  QM_PRINT("TryInitalStatusBias??????????????, x = %f, y = %f, z = %f\n", imu.g_Gyro[0],
           imu.g_Gyro[1], imu.g_Gyro[2]);
}

}  // namespace qm::lane
