#pragma once

#include <cstdint>

#include "src/lane/geometry/rotation.h"

namespace qm::lane {

/// What the inertial sensor tells the lane tracking about one frame.
struct ImuMotion {
  Mat3 rotation = Mat3::eye();  ///< Of the IMU axes since the previous frame.
  Mat3 tilt = Mat3::eye();      ///< Of the camera against gravity.
};

/// Publishes the time of the forward frame in hand, which the host's thread then advances to.
void SetImuFrameTime(int64_t time_ms);

/// Both from the same call of `QmProcessImuData`. Any thread.
[[nodiscard]] ImuMotion LatestImuMotion();

}  // namespace qm::lane
