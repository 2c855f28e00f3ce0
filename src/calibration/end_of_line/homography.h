// A camera's pose from the homography between the ground and its rays. Re-entrant.
#pragma once

#include <opencv2/core.hpp>

namespace qm::calibration {

/// Fits `count` pairs of a ground point (x, y, 1) and its ray. `h` is row-major and scaled to be
/// [r1 r2 t] of the world-to-camera pose, given that the first point is in front of the camera.
/// 0, or 1 with `h` unchanged for fewer than three pairs.
int EOL_calculate_homography(double h[9], const cv::Vec3d* world, const cv::Vec3d* ray, int count);

/// The two sets of world-to-camera angles that give the first two columns of `h`.
void homography_to_angle(const double h[9], double out[6]);

}  // namespace qm::calibration
