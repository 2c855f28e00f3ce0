#pragma once

#include "adas/geometry.h"

namespace qm {

/// The camera frame that every channel is laid out for.
inline constexpr int kCameraWidth = 1280;
inline constexpr int kCameraHeight = 720;

/// The working image, half the camera frame: detection boxes and lane points are in its pixels.
inline constexpr int kWorkingWidth = 640;
inline constexpr int kWorkingHeight = 360;

}  // namespace qm
