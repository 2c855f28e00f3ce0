#include "src/calibration/fisheye.h"

#include <opencv2/calib3d.hpp>

namespace qm::calibration {

cv::Matx33d ObjectPose::Rotation() const {
  cv::Matx33d rotation;
  cv::Rodrigues(rvec, rotation);
  return rotation;
}

std::vector<cv::Point2d> Fisheye::Normalise(const std::vector<cv::Point2f>& pixels) const {
  std::vector<cv::Point2d> normalised;
  cv::fisheye::undistortPoints(std::vector<cv::Point2d>(pixels.begin(), pixels.end()), normalised,
                               K, D);
  return normalised;
}

std::optional<ObjectPose> Fisheye::SolvePose(const std::vector<cv::Point3d>& object,
                                             const std::vector<cv::Point2f>& pixels,
                                             int method) const {
  // No guess is given: from a zero guess the solver can settle on the mirror pose behind a flat
  // object, which fits just as well.
  ObjectPose pose;
  const bool solved = cv::solvePnP(object, Normalise(pixels), cv::Matx33d::eye(), cv::Vec4d(),
                                   pose.rvec, pose.tvec, false, method);
  if (!solved || !cv::checkRange(pose.rvec) || !cv::checkRange(pose.tvec)) return std::nullopt;
  return pose;
}

}  // namespace qm::calibration
