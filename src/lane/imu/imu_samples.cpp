#include "src/lane/imu/imu_samples.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdlib>

#include "src/common/print.h"

namespace qm::lane {
namespace {

using Channel = float (_Qm_Imu_data_::*)[3];

struct Window {
  int64_t first = 0;
  int length = 0;
  /// Which of its samples look as a standing vehicle's do, by their offset; only those are
  /// measured.
  std::bitset<ImuSamples::kSlots> standing;
  int standing_count = 0;
};

// The samples since the vehicle last moved, that moving sample included; none while it moves.
Window StandstillRun(const ImuSamples& samples, double still_below_mps) {
  if (samples.empty() || !(samples[samples.newest()].fSpeed < still_below_mps)) return {};
  int64_t first = samples.newest();
  while (first > samples.oldest() && !(samples[first].fSpeed > still_below_mps)) --first;
  Window run;
  run.first = first;
  run.length = static_cast<int>(samples.count() - first);
  return run;
}

cv::Vec3f Median(const ImuSamples& samples, const Window& window, Channel channel) {
  std::array<float, ImuSamples::kSlots> values{};
  cv::Vec3f median;
  for (int axis = 0; axis < 3; ++axis) {
    for (int i = 0; i < window.length; ++i) values[i] = (samples[window.first + i].*channel)[axis];
    const auto middle = values.begin() + window.length / 2;
    std::nth_element(values.begin(), middle, values.begin() + window.length);
    median[axis] = *middle;
  }
  return median;
}

// Marks the samples of the window near its median rate and force. A vehicle at rest rocks (a door
// shut, somebody getting in) far slower than `kRockingRadPerS`, and feels gravity to within a
// share `kForceShare` of it; a sample beyond either is a fault of the sensor, and would bend every
// bias and spread measured at standstill.
void MarkStanding(const ImuSamples& samples, Window& window) {
  constexpr double kRockingRadPerS = 0.5;
  constexpr double kForceShare = 0.5;
  const cv::Vec3f rate = Median(samples, window, &_Qm_Imu_data_::fGyro);
  const cv::Vec3f force = Median(samples, window, &_Qm_Imu_data_::fAcc);
  const double force_spread = kForceShare * cv::norm(force);
  window.standing.reset();
  window.standing_count = 0;
  for (int i = 0; i < window.length; ++i) {
    const _Qm_Imu_data_& sample = samples[window.first + i];
    if (cv::norm(cv::Vec3f(sample.fGyro) - rate) <= kRockingRadPerS &&
        cv::norm(cv::Vec3f(sample.fAcc) - force) <= force_spread) {
      window.standing.set(static_cast<size_t>(i));
      ++window.standing_count;
    }
  }
}

// More faults than that are no standstill to measure.
bool IsMostlyStanding(const Window& window) { return 2 * window.standing_count > window.length; }

cv::Vec3f Mean(const ImuSamples& samples, const Window& window, Channel channel) {
  cv::Vec3f sum;
  for (int i = 0; i < window.length; ++i) {
    if (!window.standing[static_cast<size_t>(i)]) continue;
    sum += cv::Vec3f(samples[window.first + i].*channel);
  }
  return sum / static_cast<float>(window.standing_count);
}

cv::Matx33f Covariance(const ImuSamples& samples, const Window& window, Channel channel) {
  const cv::Vec3f mean = Mean(samples, window, channel);
  cv::Matx33f sum;
  for (int i = 0; i < window.length; ++i) {
    if (!window.standing[static_cast<size_t>(i)]) continue;
    const cv::Vec3f deviation = cv::Vec3f(samples[window.first + i].*channel) - mean;
    sum += deviation * deviation.t();
  }
  return sum * (1.0 / window.standing_count);
}

// Whether the stamp of sample `number` advanced from its predecessor's as the stream's do.
bool IsSteadyStep(const ImuSamples& samples, int64_t number) {
  const int64_t step_ms = samples[number].nTimeStamp - samples[number - 1].nTimeStamp;
  return step_ms > 0 && step_ms <= kLongestSampleStepMs;
}

// The newest of the last few samples whose stamp advanced steadily; the newest of all when none
// did, as when the stamps stand still.
int64_t SteadySample(const ImuSamples& samples) {
  constexpr int kLookBack = 8;
  const int64_t newest = samples.newest();
  for (int64_t number = newest; number > samples.oldest() && newest - number < kLookBack;
       --number) {
    if (IsSteadyStep(samples, number)) return number;
  }
  return newest;
}

}  // namespace

bool IsPlausibleSample(const _Qm_Imu_data_& host_sample) {
  // Beyond these no vehicle's sensor reads: some 100 g, 10,000 degrees/s and 500 km/h.
  constexpr float kLargestAccMmPerS2 = 1e6f;
  constexpr float kLargestRateDegPerS = 1e4f;
  constexpr float kLargestSpeedKmh = 500;
  const auto within = [](float value, float largest) { return std::abs(value) <= largest; };
  for (int axis = 0; axis < 3; ++axis) {
    if (!within(host_sample.fAcc[axis], kLargestAccMmPerS2) ||
        !within(host_sample.fGyro[axis], kLargestRateDegPerS)) {
      return false;
    }
  }
  return within(host_sample.fSpeed, kLargestSpeedKmh);  // Also false for NaN.
}

bool IsVehicleTurn(const _Qm_Imu_data_& sample) {
  constexpr double kFastestTurnRadPerS = 2 * 3.14159265358979;
  return cv::norm(cv::Vec3f(sample.fGyro)) <= kFastestTurnRadPerS;
}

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

int64_t StepMs(const ImuSamples& samples, int64_t number) {
  return IsSteadyStep(samples, number) ? samples[number].nTimeStamp - samples[number - 1].nTimeStamp
                                       : kSamplePeriodMs;
}

bool StampsAdvanceSince(const ImuSamples& samples, int64_t number) {
  for (int64_t later = number + 1; later <= samples.newest(); ++later) {
    if (!IsSteadyStep(samples, later)) return false;
  }
  return true;
}

std::optional<int64_t> MatchSample(const ImuSamples& samples, int64_t time_ms) {
  for (int64_t number = samples.newest(); number >= samples.oldest(); --number) {
    if (std::abs(samples[number].nTimeStamp - time_ms) < kSamplePeriodMs) return number;
  }
  return std::nullopt;
}

int64_t FindSample(const ImuSamples& samples, int64_t time_ms) {
  if (const auto match = MatchSample(samples, time_ms)) return *match;
  QM_PRINT("sorry search imudata time error!!!!!!!!!!!!!!!!!!!!!!!!\n");
  return samples.newest();
}

int64_t FrameOnSampleClock(int64_t frame_ms, ImuState& imu) {
  // On one clock a frame lies within a few frame intervals of the newest sample, however late the
  // host delivers either.
  constexpr int64_t kClocksApartBeyondMs = 1000;

  const ImuSamples& samples = imu.g_ImuDataBuffer;
  const bool samples_arrived = samples.count() > imu.samples_at_last_frame;
  imu.samples_at_last_frame = samples.count();
  const int64_t on_samples_ms = ClampedTimeMs(frame_ms + imu.frame_shift_ms);
  if (!samples_arrived) return on_samples_ms;  // In a pause of the sensor frames run on alone.

  const int64_t sample_ms = samples[SteadySample(samples)].nTimeStamp;
  if (std::abs(on_samples_ms - sample_ms) <= kClocksApartBeyondMs) return on_samples_ms;
  imu.frame_shift_ms = sample_ms - frame_ms;
  imu.g_nLastFrameTime = ClampedTimeMs(imu.g_nLastFrameTime + (sample_ms - on_samples_ms));
  return sample_ms;
}

void EstimateAtStandstill(ImuState& imu) {
  constexpr double kStillBelowMps = 0.1;
  constexpr int kWindowSamples = 300;

  const ImuSamples& samples = imu.g_ImuDataBuffer;
  Window window = StandstillRun(samples, kStillBelowMps);
  if (window.length <= kWindowSamples) return;
  window.length = kWindowSamples;
  MarkStanding(samples, window);
  if (!IsMostlyStanding(window)) return;

  const cv::Vec3f force = Mean(samples, window, &_Qm_Imu_data_::fAcc);
  const double magnitude = cv::norm(force);
  if (!(magnitude > 0)) return;  // A dead accelerometer tells nothing of gravity.
  const cv::Vec3f gravity = force * (kGravity / magnitude);
  const cv::Vec3f acc_bias = force - gravity;
  imu.g_Gyro = Mean(samples, window, &_Qm_Imu_data_::fGyro);

  using F = ImuFilter;
  ImuFilter& filter = imu.filter;
  filter.last_sample = window.first + window.length - 1;
  filter.g_nVehicleLastUpdateTime = samples[filter.last_sample].nTimeStamp;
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
  filter.start_state = filter.g_state;
  filter.start_cov = filter.g_cov;
  filter.outliers_in_a_row = 0;
  imu.g_InitalSuccessFlag = true;
}

void EstimateGyroBias(ImuState& imu) {
  constexpr double kStillBelowMps = 1.0;
  constexpr int kFewestSamples = 501;
  constexpr int64_t kRepeatAfterMs = 1000;

  const ImuSamples& samples = imu.g_ImuDataBuffer;
  Window run = StandstillRun(samples, kStillBelowMps);
  if (run.length < kFewestSamples) return;
  // On the samples' own stream; due at once when the last sample consumed has left the ring.
  ImuFilter& filter = imu.filter;
  if (filter.last_sample >= samples.oldest()) {
    int64_t since_ms = 0;
    for (int64_t number = filter.last_sample + 1; number <= samples.newest(); ++number) {
      since_ms += StepMs(samples, number);
    }
    if (since_ms <= kRepeatAfterMs) return;
  }

  MarkStanding(samples, run);
  if (!IsMostlyStanding(run)) return;
  imu.g_Gyro = Mean(samples, run, &_Qm_Imu_data_::fGyro);
  filter.last_sample = samples.newest();
  filter.g_nVehicleLastUpdateTime = samples[filter.last_sample].nTimeStamp;
  QM_PRINT("TryInitalStatusBias??????????????, x = %f, y = %f, z = %f\n", imu.g_Gyro[0],
           imu.g_Gyro[1], imu.g_Gyro[2]);
}

}  // namespace qm::lane
