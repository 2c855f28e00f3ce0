// Rotations as values. A rotation vector is the angle in radians times the unit axis.
#pragma once

#include <opencv2/core.hpp>

#include "src/numeric/matrix.h"

namespace qm::lane {

using Mat3 = cv::Matx33d;
using Vec3 = cv::Vec3d;

/// The cross-product matrix: Skew(a) b = a x b.
[[nodiscard]] Mat3 Skew(const Vec3& v);

[[nodiscard]] Mat3 RotationOf(const Vec3& rotation_vector);
[[nodiscard]] Vec3 RotationVectorOf(const Mat3& rotation);

/// The rotation vector that turns the unit vector `from` onto `to`, up to 90 degrees away.
[[nodiscard]] Vec3 RotationBetween(const Vec3& from, const Vec3& to);

/// J such that RotationOf(phi + d) = RotationOf(J d) RotationOf(phi) for a small d.
[[nodiscard]] Mat3 LeftJacobian(const Vec3& phi);

/// `LeftJacobian` on three and nine floats (row-major), and on 3 x 1 and 3 x 3 matrices.
void QmLeftJocabian(const float* phi, float* jacobian);
void qmLeftJocabianDouble(const float* phi, float* jacobian);
void qmLeftJocabianMat(const qmMat* phi, qmMat* jacobian);

/// Writes nine floats, row-major.
void StoreAsFloats(const Mat3& matrix, float* out);

}  // namespace qm::lane
