#include "src/detect/driver/head_bias.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "src/common/device_config.h"
#include "src/common/numeric_cast.h"
#include "src/common/print.h"

namespace qm::detect {
namespace {

constexpr int kCapturePolls = 20;
constexpr uint32_t kCapturePollMs = 100;

constexpr float kMaxLearntOffsetDeg = 70.0f;
// The driver channel analyses about a quarter of its camera's 25 frames a second.
constexpr float kFramesPerSecond = 25.0f * 0.25f;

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

int HeadBias::AutoCalibrationDegree(float speed_kmh, const HeadAngles& angles) {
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

  const int32_t frames = std::max(SaturateCast<int32_t>(m_fAutoCalibWindow * kFramesPerSecond), 1);
  m_Bias.m_fYawDeg += (angles.m_fYawDeg - m_Bias.m_fYawDeg) / static_cast<float>(frames);
  m_Bias.m_fPitchDeg += (angles.m_fPitchDeg - m_Bias.m_fPitchDeg) / static_cast<float>(frames);
  return 0;
}

}  // namespace qm::detect
