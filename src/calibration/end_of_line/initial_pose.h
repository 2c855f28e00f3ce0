// The poses from which the end-of-line refinement starts, by perspective-n-point.
#pragma once

#include <array>
#include <opencv2/core.hpp>

#include "src/calibration/end_of_line/calibration_tag.h"

namespace qm::calibration {

/// A camera sees two targets of four corners.
inline constexpr int kTargetPoints = 8;
using TargetPoints = PerCamera<std::array<cv::Point2f, kTargetPoints>>;

/// Puts point pairs into the workspace: pixels, and the ground points that they show in metres.
void StorePointPairs(const TargetPoints& image, const TargetPoints& ground);

/// Solves each camera from the workspace's pairs with the rig's fisheye lens. 0, or -1 when a
/// camera's points admit no pose. OpenCV's exceptions pass through.
int Eol_calculate_init_rt(CameraPoses& ext);

/// The angles about x, y and z with rotation = Rz * Ry * Rx. In gimbal lock the last is 0.
[[nodiscard]] cv::Point3f rotationMatrixToEulerAngles(const cv::Matx33d& rotation);

}  // namespace qm::calibration
