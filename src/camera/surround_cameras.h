// The four surround cameras: their numbers, their frames and the world they look at.
//
// The world frame is the vehicle's: origin on the ground under its centre, x to its right, y to
// its front, z up, millimetres. A camera's frame has x to the right of the image, y down it and z
// along the optical axis.
#pragma once

#include <array>

namespace qm::camera {

/// The order of the calibration block and of every array of models. The host's frames and the
/// composer each have an order of their own.
enum CameraNumber : int { kLeft = 0, kFront = 1, kRight = 2, kRear = 3 };
inline constexpr int kCameraCount = 4;

template <typename T>
using PerCamera = std::array<T, kCameraCount>;

inline constexpr PerCamera<const char*> g_camera_name = {"left", "front", "right", "rear"};

inline constexpr int kFrameWidth = 1280;
inline constexpr int kFrameHeight = 720;

struct Point3f {
  float x, y, z;
};

}  // namespace qm::camera
