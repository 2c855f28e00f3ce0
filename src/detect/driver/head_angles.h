#pragma once

namespace qm::detect {

/// How far the head is turned and tilted, in degrees.
struct HeadAngles {
  float m_fYawDeg = 0.0f;
  float m_fPitchDeg = 0.0f;
};

/// The estimator gives no angle beyond this, either way.
inline constexpr float kMaxHeadAngleDeg = 80.0f;

constexpr float ToRadians(float degrees) {
  return static_cast<float>(degrees * 3.14159265 / 180.0);
}

}  // namespace qm::detect
