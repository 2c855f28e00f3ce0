#include "src/camera/fisheye_lens.h"

#include <algorithm>
#include <cmath>

#include "src/numeric/rigid_transform.h"

namespace qm::camera {
namespace {

constexpr float kDamping = 1e-14f;
constexpr int kMaxUndistortSteps = 10;
constexpr float kConvergedSquaredResidual = 1e-8f;

double DistortedAngle(const double k[4], double theta) {
  const double t2 = theta * theta;
  return theta * (1 + t2 * (k[0] + t2 * (k[1] + t2 * (k[2] + t2 * k[3]))));
}

double DistortedAngleSlope(const double k[4], double theta) {
  const double t2 = theta * theta;
  return 1 + t2 * (3 * k[0] + t2 * (5 * k[1] + t2 * (7 * k[2] + t2 * 9 * k[3])));
}

// Table builders index frames with the result, so NaN too must land inside.
float ClampIntoFrame(double coordinate, int size) {
  return static_cast<float>(coordinate > 1 ? std::min<double>(coordinate, size - 1) : 1);
}

// Gauss-Newton, starting from the distorted point itself.
_QM_FLOAT_POINT Undistort(const FisheyeLens& lens, _QM_FLOAT_POINT distorted) {
  _QM_FLOAT_POINT guess = distorted;
  for (int step = 0; step < kMaxUndistortSteps; ++step) {
    float image[2] = {guess.x, guess.y};
    float j[4], normal[4], inverse[4], gain[4];
    Distort(lens, image, j);
    const float j_transposed[4] = {j[0], j[2], j[1], j[3]};
    mul_2X2(j_transposed, j, normal);
    inv_2X2(normal, inverse);
    mul_2X2(inverse, j_transposed, gain);

    const float dx = distorted.x - image[0];
    const float dy = distorted.y - image[1];
    guess.x += gain[0] * dx + gain[1] * dy;
    guess.y += gain[2] * dx + gain[3] * dy;
    if (dx * dx + dy * dy < kConvergedSquaredResidual) break;
  }
  return guess;
}

}  // namespace

_QM_FLOAT_POINT ProjectNormalised(const FisheyeLens& lens, double a, double b) {
  const double r = std::sqrt(a * a + b * b);
  const double scale = r == 0 ? 1 : DistortedAngle(lens.k, std::atan(r)) / r;
  return {ClampIntoFrame(lens.fx() * a * scale + lens.cx(), kFrameWidth),
          ClampIntoFrame(lens.fy() * b * scale + lens.cy(), kFrameHeight)};
}

Point3f Unproject(const FisheyeLens& lens, _QM_FLOAT_POINT pixel) {
  const _QM_FLOAT_POINT ray =
      Undistort(lens, {static_cast<float>((pixel.x - lens.cx()) / lens.fx()),
                       static_cast<float>((pixel.y - lens.cy()) / lens.fy())});
  const float length = std::hypot(ray.x, ray.y, 1.0f);
  return {ray.x / length, ray.y / length, 1 / length};
}

void Distort(const FisheyeLens& lens, float point[2], float jacobian[4]) {
  const double x = point[0], y = point[1];
  const double r2 = x * x + y * y;
  double scale = 1;  // distorted radius over radius
  double bend = 0;   // the scale's derivative by the radius, over the radius
  if (r2 > 0) {
    const double r = std::sqrt(r2);
    const double theta = std::atan(r);
    scale = DistortedAngle(lens.k, theta) / r;
    bend = (DistortedAngleSlope(lens.k, theta) / (1 + r2) - scale) / r2;
  }
  point[0] = static_cast<float>(x * scale);
  point[1] = static_cast<float>(y * scale);
  jacobian[0] = static_cast<float>(scale + bend * x * x);
  jacobian[1] = jacobian[2] = static_cast<float>(bend * x * y);
  jacobian[3] = static_cast<float>(scale + bend * y * y);
}

void inv_2X2(const float a[4], float out[4]) {
  const float determinant = a[0] * a[3] - a[1] * a[2];
  out[0] = a[3] / determinant;
  out[1] = -a[1] / determinant;
  out[2] = -a[2] / determinant;
  out[3] = a[0] / determinant;
}

void mul_2X2(const float a[4], const float b[4], float out[4]) {
  out[0] = a[0] * b[0] + a[1] * b[2] + kDamping;
  out[1] = a[0] * b[1] + a[1] * b[3];
  out[2] = a[2] * b[0] + a[3] * b[2];
  out[3] = a[2] * b[1] + a[3] * b[3] + kDamping;
}

Point3f plane() {
  const float matrix[9] = {2047, 0, 640, 0, 2047, 360, 0, 0, 1};
  const float point[3] = {101, 100, 10};
  float inverse[9] = {}, pixel[3], back[3];
  Inv_Mat_3by3(inverse, matrix);
  Mat_Mul_Vec_3by3(pixel, matrix, point);
  Mat_Mul_Vec_3by3(back, inverse, pixel);
  return {back[0], back[1], back[2]};
}

}  // namespace qm::camera
