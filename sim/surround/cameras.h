// Four fisheye cameras on a vehicle, and the files that describe them to the library. All
// projection is OpenCV's, so that it can judge the library's own.
//
// Millimetres, with x to the vehicle's right, y to its front and z up, from the ground under its
// centre.
#pragma once

#include <array>
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace sim::surround {

/// The order of the calibration block.
enum Side : int { kLeft, kFront, kRight, kRear };
/// The order in which a host hands over its frames.
inline constexpr std::array<Side, 4> kHostOrder = {kFront, kRight, kRear, kLeft};

inline constexpr int kFrameWidth = 1280;
inline constexpr int kFrameHeight = 720;

struct Camera {
  cv::Matx33d matrix{300, 0, 640, 0, 300, 360, 0, 0, 1};
  cv::Vec4d k{-0.02, 0.003, 0, 0};
  cv::Matx33d rotation = cv::Matx33d::eye();  ///< world to camera
  cv::Vec3d position;

  /// World to camera.
  [[nodiscard]] cv::Vec3d translation() const { return -(rotation * position); }
  /// The pixel of a ground point in front of the camera.
  [[nodiscard]] cv::Point2d Project(cv::Point2d ground) const;
  /// Turned by a rotation vector in its own frame, and shifted in the world.
  [[nodiscard]] Camera Moved(const cv::Vec3d& turn_deg, const cv::Vec3d& shift) const;
};

/// Indexed by `Side`.
using Cameras = std::array<Camera, 4>;

struct Vehicle {
  int32_t length = 6000;
  int32_t width = 2400;
  double camera_height = 2000;
  double camera_pitch_deg = 55;  ///< downwards
  int32_t view_width = 10000;    ///< the ground that its bird view shows
  int32_t seam_angle_deg = 45;
};

/// One camera at the middle of each side, looking outwards.
[[nodiscard]] Cameras MountCameras(const Vehicle& vehicle = {});

/// As a fitter leaves them: each turned by up to 2 degrees and shifted by up to 50 mm.
[[nodiscard]] Cameras Misaligned(Cameras cameras);

/// The content of the camera text file.
[[nodiscard]] std::string CameraText(const Cameras& cameras);
/// The calibration block that a perfect calibration would write.
[[nodiscard]] std::vector<uint8_t> CalibrationBlock(const Vehicle& vehicle, const Cameras& cameras);

/// These write to a path of the device, and throw when they cannot.
void WriteCameraTextFile(const std::string& path, const Cameras& cameras);
void WriteCalibrationBlock(const std::string& path, const Vehicle& vehicle, const Cameras& cameras);

/// Where a ground point belongs in a bird view of this size. Whole numbers are pixel centres.
[[nodiscard]] cv::Point2d BirdViewPixel(const Vehicle& vehicle, cv::Point2d ground, cv::Size view);

}  // namespace sim::surround
