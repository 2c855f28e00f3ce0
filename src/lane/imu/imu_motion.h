#pragma once

#include "src/lane/geometry/rotation.h"

namespace qm::lane {

/// What the inertial sensor tells the lane tracking about one frame.
struct ImuMotion {
  Mat3 rotation = Mat3::eye();  ///< Of the IMU axes since the previous frame.
  Mat3 tilt = Mat3::eye();      ///< Of the camera against gravity.
};

/// Both from the same call of `QmProcessImuData`. Any thread.
[[nodiscard]] ImuMotion LatestImuMotion();

}  // namespace qm::lane
