// What is known from the inertial sensor. Times are milliseconds on the samples' clock, which is
// the frames' clock while the host's two clocks agree.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <opencv2/core.hpp>

#include "adas/imu.h"
#include "src/lane/bounded_list.h"

namespace qm::lane {

static_assert(sizeof(_Qm_Imu_data_) == 64);

inline constexpr float kGravity = 9.81f;

/// The sensor's nominal sample period, in ms of the samples' stamps.
inline constexpr int64_t kSamplePeriodMs = 10;
/// An interval between two samples' stamps that is not above zero, or longer than this, is a
/// fault of the host's clock, and the samples' stream counts one nominal period for it instead.
inline constexpr int64_t kLongestSampleStepMs = 5 * kSamplePeriodMs;

/// Times from the host are held to this range, in which any two are a representable interval
/// apart: about 73 million years either side of the clock's zero.
inline int64_t ClampedTimeMs(int64_t time_ms) {
  constexpr int64_t kFarthestMs = int64_t{1} << 61;
  return std::clamp(time_ms, -kFarthestMs, kFarthestMs);
}

/// Keeps the newest 600 entries, addressed by their number since the first.
template <typename T>
class ImuRing {
 public:
  static constexpr int kSlots = 600;

  /// The slot for the next entry, holding what it held.
  T& Add() { return slots_[Slot(count_++)]; }
  void clear() { count_ = 0; }

  const T& operator[](int64_t number) const { return slots_[Slot(number)]; }
  [[nodiscard]] bool empty() const { return count_ == 0; }
  [[nodiscard]] int64_t count() const { return count_; }
  [[nodiscard]] int64_t oldest() const { return std::max<int64_t>(count_ - kSlots, 0); }
  [[nodiscard]] int64_t newest() const { return count_ - 1; }
  [[nodiscard]] const T* data() const { return slots_.data(); }

 private:
  static size_t Slot(int64_t number) { return static_cast<size_t>(number % kSlots); }

  std::array<T, kSlots> slots_{};
  int64_t count_ = 0;
};

using ImuSamples = ImuRing<_Qm_Imu_data_>;

/// The extended Kalman filter. The vectors in its state are in IMU axes.
struct ImuFilter {
  static constexpr int kSpeed = 0;         ///< m/s
  static constexpr int kAcceleration = 1;  ///< m/s^2
  static constexpr int kAccBias = 2;
  static constexpr int kGyroBias = 5;
  static constexpr int kGravityVector = 8;  ///< The specific force at rest.
  static constexpr int kStates = 11;
  using State = cv::Vec<float, kStates>;
  using Covariance = cv::Matx<float, kStates, kStates>;

  State g_state;
  Covariance g_cov;
  cv::Matx33f g_cov_a;                   ///< The accelerometer's noise at standstill.
  int64_t g_nVehicleLastUpdateTime = 0;  ///< Of the last sample consumed.
  /// The number of the last sample consumed. The filter moves on by number, so that a stamp that
  /// leaps or goes back cannot hold it where it is.
  int64_t last_sample = -1;
  State start_state;  ///< From the start-up estimate, where the filter restarts should it diverge.
  Covariance start_cov;
  /// Samples passed over in a row for lying far beyond what the filter expected of them; at 50 the
  /// filter restarts.
  int outliers_in_a_row = 0;

  [[nodiscard]] cv::Vec3f Vector(int first) const { return cv::Vec3f(&g_state[first]); }
  void SetVector(int first, const cv::Vec3f& v) { std::copy_n(v.val, 3, &g_state[first]); }
  [[nodiscard]] bool IsFinite() const {
    const auto finite = [](float value) { return std::isfinite(value); };
    return std::all_of(std::begin(g_state.val), std::end(g_state.val), finite) &&
           std::all_of(std::begin(g_cov.val), std::end(g_cov.val), finite);
  }
  void Restart() {
    g_state = start_state;
    g_cov = start_cov;
    outliers_in_a_row = 0;
  }
};

struct ImuState {
  ImuSamples g_ImuDataBuffer;
  cv::Matx33f g_fRci;  ///< IMU axes to camera axes.
  bool g_InitalSuccessFlag = false;
  cv::Vec3f g_Gyro;  ///< The gyroscope's bias at standstill, rad/s.
  ImuFilter filter;
  int64_t g_nLastFrameTime = 0;  ///< On the samples' clock, as all times here.
  /// Added to a frame's time to put it on the samples' clock: 0 while the host's two clocks agree.
  int64_t frame_shift_ms = 0;
  int64_t samples_at_last_frame = 0;  ///< How many samples had arrived at the last frame.

  cv::Matx33f g_RotationBuffer;    ///< Of the IMU axes, over the last frame interval.
  cv::Matx33f g_RotationBufferR0;  ///< The camera's tilt against gravity.
  ImuRing<cv::Vec3f> g_GyroDataBuffer;
  BoundedList<bool, 8> g_ImuChangeBuffer;  ///< Which of the last frame intervals were turning.
  bool g_ImuChangeFlag = false;
};

/// Writes `block` into `matrix` with its first entry at (row, column).
template <int Rows, int Columns>
void SetBlock(cv::Matx<float, Rows, Columns>& matrix, int row, int column,
              const cv::Matx33f& block) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) matrix(row + r, column + c) = block(r, c);
  }
}

}  // namespace qm::lane
