#include "src/lane/imu/imu_rotation.h"

#include <algorithm>
#include <cmath>

#include "src/lane/geometry/rotation.h"
#include "src/lane/imu/imu_samples.h"

namespace qm::lane {
namespace {

constexpr float kTurningAboveRadPerS = 0.01f;

void NoteTurning(bool turning, ImuState& imu) {
  auto& history = imu.g_ImuChangeBuffer;
  history.PushRolling(turning);
  imu.g_ImuChangeFlag = history.CountIf([](bool turned) { return turned; }) > history.kCapacity / 2;
}

}  // namespace

void IntegrateRotation(int64_t from_ms, int64_t last_sample_ms, int64_t frame_ms, ImuState& imu) {
  imu.g_RotationBuffer = cv::Matx33f::eye();
  if (!imu.g_InitalSuccessFlag) return;

  const ImuSamples& samples = imu.g_ImuDataBuffer;
  const auto time = [&](int64_t number) { return samples[number].nTimeStamp; };
  const auto rate = [&](int64_t number) {
    const _Qm_Imu_data_& sample = samples[number];
    return IsVehicleTurn(sample) ? cv::Vec3f(sample.fGyro) - imu.g_Gyro : cv::Vec3f();
  };

  Mat3 rotation = Mat3::eye();
  int steps = 0;
  int turning_steps = 0;
  const auto step = [&](const cv::Vec3f& angular_rate, int64_t duration_ms) {
    rotation = rotation * RotationOf(Vec3(angular_rate) * (static_cast<double>(duration_ms) / 1e3));
    imu.g_GyroDataBuffer.Add() = angular_rate;
    ++steps;
    if (std::abs(angular_rate[2]) > kTurningAboveRadPerS) ++turning_steps;
  };

  // A piece joins a frame's time to a sample's. Where the lookups found samples it is shorter
  // than two sample periods; where they did not, the frames and samples disagree and it counts
  // no more than a fault of the stream does. No instant before `from_ms` counts again.
  const auto piece_ms = [](int64_t begin_ms, int64_t end_ms) {
    return std::clamp<int64_t>(end_ms - begin_ms, 0, kLongestSampleStepMs);
  };

  const int64_t first = FindSample(samples, from_ms);
  int64_t last = FindSample(samples, last_sample_ms);
  if (time(last) >= frame_ms && last > samples.oldest()) --last;

  if (first >= 1 && from_ms < time(first)) {
    const int64_t before = std::max(first - 1, samples.oldest());
    step((rate(before) + rate(first)) / 2, piece_ms(from_ms, time(first)));
  }
  for (int64_t i = first; i < last; ++i) step(rate(i), StepMs(samples, i + 1));
  step(rate(last), piece_ms(std::max(time(last), from_ms), frame_ms));

  imu.g_RotationBuffer = rotation;
  NoteTurning(2 * turning_steps > steps, imu);
}

}  // namespace qm::lane
