/*
 * Converts between rotation vectors and matrices and gives the derivative that relates small
 * changes of the two. The work is done in doubles; the float and `qmMat` forms only convert and
 * pass it on.
 */
#include "src/lane/geometry/rotation.h"

#include <algorithm>
#include <cmath>

namespace qm::lane {

Mat3 Skew(const Vec3& v) { return {0, -v[2], v[1], v[2], 0, -v[0], -v[1], v[0], 0}; }

Mat3 RotationOf(const Vec3& rotation_vector) {
  const double angle = cv::norm(rotation_vector);
  if (angle == 0) return Mat3::eye();
  const Mat3 axis = Skew(rotation_vector / angle);
  return Mat3::eye() + std::sin(angle) * axis + (1 - std::cos(angle)) * (axis * axis);
}

Vec3 RotationVectorOf(const Mat3& rotation) {
  const Mat3& r = rotation;
  const Vec3 sine_axis = 0.5 * Vec3(r(2, 1) - r(1, 2), r(0, 2) - r(2, 0), r(1, 0) - r(0, 1));
  const double sine = cv::norm(sine_axis);
  if (sine == 0) return {};
  // The sine alone is ambiguous beyond 90 degrees, so the cosine from the trace, 1 + 2 cos, joins
  // it. A quarter turn has trace 1 and gives atan2(1, 0).
  return sine_axis * (std::atan2(sine, (cv::trace(r) - 1) / 2) / sine);
}

Vec3 RotationBetween(const Vec3& from, const Vec3& to) {
  const Vec3 sine_axis = from.cross(to);
  const double sine = cv::norm(sine_axis);
  if (sine == 0) return {};
  // Rounding can lift the sine of unit vectors just above 1, where `asin` returns NaN.
  return sine_axis * (std::asin(std::min(sine, 1.0)) / sine);
}

Mat3 LeftJacobian(const Vec3& phi) {
  constexpr double kNegligibleAngle = 1e-4;
  const double angle = cv::norm(phi);
  // Up to this angle the identity is off by about half the angle, at most 5e-5, and the divisions
  // by the angle are avoided.
  if (angle <= kNegligibleAngle) return Mat3::eye();
  const Vec3 axis = phi / angle;
  const double sinc = std::sin(angle) / angle;
  return sinc * Mat3::eye() + (1 - sinc) * (axis * axis.t()) +
         (1 - std::cos(angle)) / angle * Skew(axis);
}

void QmLeftJocabian(const float* phi, float* jacobian) {
  StoreAsFloats(LeftJacobian(cv::Vec3f(phi)), jacobian);
}

void qmLeftJocabianDouble(const float* phi, float* jacobian) { QmLeftJocabian(phi, jacobian); }

void qmLeftJocabianMat(const qmMat* phi, qmMat* jacobian) {
  float vector[3];
  float values[9];
  qmMatGetVal(phi, vector);
  QmLeftJocabian(vector, values);
  qmMatSetVal(jacobian, values);
}

void StoreAsFloats(const Mat3& matrix, float* out) {
  const cv::Matx33f floats = matrix;
  std::copy(std::begin(floats.val), std::end(floats.val), out);
}

}  // namespace qm::lane
