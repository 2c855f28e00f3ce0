#include "src/detect/driver/head_bias.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "src/common/device_config.h"
#include "src/common/print.h"

namespace qm::detect {
namespace {

constexpr int kCapturePolls = 20;
constexpr uint32_t kCapturePollMs = 100;

constexpr float kMaxLearntOffsetDeg = 70.0f;
// ms. The channel's time never steps by more between two frames; a frame after a longer gap (the
// driver out of sight, frames stopped) stands for no more of the head's pose than that.
constexpr int64_t kLongestStepMs = 1000;

// NaN lies within no range.
bool IsHeadAngle(float degrees) {
  return degrees >= -kMaxHeadAngleDeg && degrees <= kMaxHeadAngleDeg;
}

bool IsHeadPose(const HeadAngles& angles) {
  return IsHeadAngle(angles.m_fYawDeg) && IsHeadAngle(angles.m_fPitchDeg);
}

}  // namespace

void HeadBias::Restart() {
  const std::lock_guard lock(m_Mutex);
  HeadAngles from_file;
  if (QmGetDsmCalibrationBias(&from_file.m_fYawDeg, &from_file.m_fPitchDeg) == 0 &&
      IsHeadPose(from_file)) {
    m_Bias = from_file;
  }
  m_bAutoCalibStarted = false;
  m_bCalibRequest = false;
}

HeadAngles HeadBias::Get() const {
  const std::lock_guard lock(m_Mutex);
  return m_Bias;
}

int HeadBias::GetDsmCalibration(float* yaw_deg, float* pitch_deg) {
  if (yaw_deg == nullptr || pitch_deg == nullptr) return -1;
  m_bCalibRequest = true;
  for (int poll = 1;; ++poll) {
    zq::osal::sleep_ms(kCapturePollMs);
    if (poll == kCapturePolls) {
      m_bCalibRequest = false;
      return -1;
    }
    if (!m_bCalibRequest) break;
  }

  const HeadAngles bias = Get();
  QM_PRINT("m_fYawBias==============%f\n", bias.m_fYawDeg);
  QM_PRINT("m_fPitchBias==============%f\n", bias.m_fPitchDeg);
  *yaw_deg = bias.m_fYawDeg;
  *pitch_deg = bias.m_fPitchDeg;
  return 0;
}

int HeadBias::SetDsmCalibration(float yaw_deg, float pitch_deg) {
  QM_PRINT("SetDsmCalibration m_fYawBias=%f,m_fPitchBias=%f\n", yaw_deg, pitch_deg);
  if (!IsHeadPose({yaw_deg, pitch_deg})) return -1;
  const std::lock_guard lock(m_Mutex);
  m_Bias = {yaw_deg, pitch_deg};
  return 0;
}

int HeadBias::SetDsmAutoCalibration(bool on, float min_speed_kmh, float window_s) {
  // Switched off, the learning reads neither number, so none of them can keep it on.
  if (!on) {
    const std::lock_guard lock(m_Mutex);
    m_bAutoCalibration = false;
    return 0;
  }
  if (!std::isfinite(min_speed_kmh) || !std::isfinite(window_s) || window_s < kShortestWindowS) {
    return -1;
  }
  const std::lock_guard lock(m_Mutex);
  m_bAutoCalibration = true;
  m_fAutoCalibMinSpeed = min_speed_kmh;
  m_fAutoCalibWindow = window_s;
  return 0;
}

void HeadBias::CaptureIfRequested(const HeadAngles& angles) {
  if (!m_bCalibRequest) return;
  QM_PRINT("=================m_fYawBias=%f,m_fPitchBias=%f\n", angles.m_fYawDeg,
           angles.m_fPitchDeg);
  const std::lock_guard lock(m_Mutex);
  m_Bias = angles;
  m_bCalibRequest = false;
}

int HeadBias::AutoCalibrationDegree(float speed_kmh, const HeadAngles& angles, int64_t step_ms) {
  const std::lock_guard lock(m_Mutex);
  if (!m_bAutoCalibration || speed_kmh < m_fAutoCalibMinSpeed) return -1;
  if (std::abs(angles.m_fYawDeg - m_Bias.m_fYawDeg) > kMaxLearntOffsetDeg) {
    QM_PRINT("fabs(fYaw=%f - m_fYawBias=%f) > 40.0\n", angles.m_fYawDeg, m_Bias.m_fYawDeg);
    return -1;
  }
  if (std::abs(angles.m_fPitchDeg - m_Bias.m_fPitchDeg) > kMaxLearntOffsetDeg) {
    QM_PRINT("fabs(fPitch=%f - m_fPitchBias=%f) > 40.0\n", angles.m_fPitchDeg, m_Bias.m_fPitchDeg);
    return -1;
  }
  if (!m_bAutoCalibStarted) {
    m_bAutoCalibStarted = true;
    return 0;
  }

  // A running mean over the window: a pose held for t s is taken by 1 - e^(-t / window), however
  // the frames divide t.
  const double step_s = static_cast<double>(std::clamp<int64_t>(step_ms, 0, kLongestStepMs)) / 1000;
  const auto share = static_cast<float>(-std::expm1(-step_s / m_fAutoCalibWindow));
  m_Bias.m_fYawDeg += (angles.m_fYawDeg - m_Bias.m_fYawDeg) * share;
  m_Bias.m_fPitchDeg += (angles.m_fPitchDeg - m_Bias.m_fPitchDeg) * share;
  return 0;
}

}  // namespace qm::detect
