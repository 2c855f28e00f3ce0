// The equidistant fisheye lens: a ray at the angle t from the axis lands at the normalised radius
// t (1 + k1 t^2 + k2 t^4 + k3 t^6 + k4 t^8). Re-entrant.
#pragma once

#include "adas/geometry.h"
#include "src/camera/surround_cameras.h"

namespace qm::camera {

struct FisheyeLens {
  double matrix[9];  ///< fx, 0, cx, 0, fy, cy, 0, 0, 1 in pixels
  double k[4];

  [[nodiscard]] double fx() const { return matrix[0]; }
  [[nodiscard]] double fy() const { return matrix[4]; }
  [[nodiscard]] double cx() const { return matrix[2]; }
  [[nodiscard]] double cy() const { return matrix[5]; }
};

/// The pixel of the camera-frame point (a, b, 1), always within [1, 1279] x [1, 719].
[[nodiscard]] _QM_FLOAT_POINT ProjectNormalised(const FisheyeLens& lens, double a, double b);

/// The same for any point. One behind the camera is taken for its mirror image in front.
[[nodiscard]] inline _QM_FLOAT_POINT Project(const FisheyeLens& lens, Point3f point) {
  return ProjectNormalised(lens, double{point.x} / point.z, double{point.y} / point.z);
}

/// The unit ray of a pixel. The focal lengths must not be zero.
[[nodiscard]] Point3f Unproject(const FisheyeLens& lens, _QM_FLOAT_POINT pixel);

/// Replaces a normalised point by its distorted image, and gives that map's row-major Jacobian.
void Distort(const FisheyeLens& lens, float point[2], float jacobian[4]);

/// `a` must not be singular.
void inv_2X2(const float a[4], float out[4]);
/// a * b, with a trace of damping on the diagonal so that normal equations stay invertible.
void mul_2X2(const float a[4], const float b[4], float out[4]);

/// Takes a point through a pinhole matrix and back, which must give (101, 100, 10) again.
Point3f plane();

}  // namespace qm::camera
