#include "src/calibration/end_of_line/homography.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "src/numeric/svd.h"

namespace qm::calibration {
namespace {

constexpr int kUnknowns = 9;
static_assert(kUnknowns == kSvdStride);

constexpr double kGimbalLockSine = 0.9999;

// ray x (H world) = 0: three equations in the entries of H.
void AppendEquations(const cv::Vec3d& world, const cv::Vec3d& ray, std::vector<double>& rows) {
  const cv::Matx33d cross(0, -ray[2], ray[1], ray[2], 0, -ray[0], -ray[1], ray[0], 0);
  for (const double factor : cross.val) {
    for (const double coordinate : world.val) rows.push_back(factor * coordinate);
  }
}

void ScaleToPose(double h[9], const cv::Vec3d& first_point) {
  const double first = std::hypot(h[0], h[3], h[6]);
  const double second = std::hypot(h[1], h[4], h[7]);
  const double lengths[3] = {first, second, std::sqrt((first * first + second * second) / 2)};
  for (int i = 0; i < kUnknowns; ++i) h[i] /= lengths[i % 3];

  const double depth = h[6] * first_point[0] + h[7] * first_point[1] + h[8];
  if (depth <= 0) std::transform(h, h + kUnknowns, h, std::negate());
}

void SolveAngles(const double h[9], double about_y, double angles[3]) {
  const double cos_y = std::cos(about_y);
  const double about_z = std::atan2(h[3] / cos_y, h[0] / cos_y);
  // For the columns of a rotation, H4 cos z - H1 sin z is cos x. So is (H4 - sin z sin y sin x)
  // / cos z, but for a camera that looks sideways cos z is 6e-17, and the rounding of H4 then
  // decides x: with z = pi/2 and y = -0.5, x = 1 comes out as 0.748 that way. This form needs no
  // division and gives x there too.
  const double cos_x = h[4] * std::cos(about_z) - h[1] * std::sin(about_z);
  angles[0] = std::atan2(h[7] / cos_y, cos_x);
  angles[1] = about_y;
  angles[2] = about_z;
}

}  // namespace

int EOL_calculate_homography(double h[9], const cv::Vec3d* world, const cv::Vec3d* ray, int count) {
  std::vector<double> equations;
  for (int i = 0; i < count; ++i) AppendEquations(world[i], ray[i], equations);

  double singular[kUnknowns], v[kUnknowns * kUnknowns];
  const int result = svd(equations.data(), 3 * count, kUnknowns, singular, v);
  if (result != 0) return result;

  const auto smallest = std::min_element(singular, singular + kUnknowns) - singular;
  for (int i = 0; i < kUnknowns; ++i) h[i] = v[i * kUnknowns + smallest];
  ScaleToPose(h, world[0]);
  return 0;
}

void homography_to_angle(const double h[9], double out[6]) {
  if (std::abs(h[6]) < kGimbalLockSine) {
    SolveAngles(h, -std::asin(h[6]), out);
    // The other solution turns y to pi - y, which keeps sin y and so H6: pi + asin(H6), since
    // pi - asin(H6) would turn the sign of sin y.
    SolveAngles(h, CV_PI + std::asin(h[6]), out + 3);
    return;
  }
  const double about_x = std::atan2(h[1], h[4]);
  const double both[6] = {about_x, CV_PI / 2, 0, -about_x, -CV_PI / 2, 0};
  std::copy_n(both, 6, out);
}

}  // namespace qm::calibration
