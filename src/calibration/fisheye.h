// The fisheye lens in OpenCV's terms, and poses solved through it. Re-entrant.
#pragma once

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "src/camera/fisheye_lens.h"

namespace qm::calibration {

/// Maps an object's points into the camera frame.
struct ObjectPose {
  cv::Vec3d rvec;
  cv::Vec3d tvec;

  [[nodiscard]] cv::Matx33d Rotation() const;
};

struct Fisheye {
  explicit Fisheye(const camera::FisheyeLens& lens) : K(lens.matrix), D(lens.k) {}

  /// Where the pixels' rays pass through the plane z = 1.
  [[nodiscard]] std::vector<cv::Point2d> Normalise(const std::vector<cv::Point2f>& pixels) const;

  /// The pose under which `object` is seen at `pixels`, by one of `cv::solvePnP`'s methods.
  [[nodiscard]] std::optional<ObjectPose> SolvePose(const std::vector<cv::Point3d>& object,
                                                    const std::vector<cv::Point2f>& pixels,
                                                    int method) const;

  cv::Matx33d K;
  cv::Vec4d D;
};

}  // namespace qm::calibration
