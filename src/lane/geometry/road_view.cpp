/*
 * Builds the camera from the settings and maps points between a flat road and the image. A
 * `RoadView` computes one matrix for each direction from camera matrix, rotation and height; the
 * conversions multiply by it and divide by the third entry. `ToRoadMm` goes through `ToRoad` and
 * so shares its horizon test.
 */
#include "src/lane/geometry/road_view.h"

#include <cmath>

#include "src/common/numeric_cast.h"
#include "src/lane/lane_points.h"

namespace qm::lane {
namespace {

// `fGroundPerColumn` has two writers: the heading learning stores radians there, a calibration
// millimetres per column (about 39). Only their size tells them apart.
constexpr float kLargestHeadingRad = 0.5f;

// Rounding leaves a pixel on the horizon a tiny inverse depth of either sign (1/m).
constexpr double kHorizonInverseDepth = 1e-6;

}  // namespace

CameraParams CameraOf(const _QM_SETTINGS& settings, bool use_heading) {
  const float* k = settings.pfCameParam;
  // A stored 0.03 is taken as a heading of 0.03 rad; a stored 39 is not below 0.5, so the heading
  // is 0.
  const bool has_heading = use_heading && std::abs(settings.fGroundPerColumn) < kLargestHeadingRad;
  return {Mat3(k[0], 0, k[2], 0, k[4], k[5], 0, 0, 1), settings.fCameraHeight / kMmPerM,
          settings.ptVanishing, has_heading ? settings.fGroundPerColumn : 0.0};
}

Mat3 LevelCameraToRoad() { return {1, 0, 0, 0, 0, 1, 0, -1, 0}; }

// The road lies `height_m` below the camera, so at 1.5 m the road point (3, 20, 1) becomes (3,
// 1.5, 20): right, down, forward.
Mat3 GroundMatrix(double height_m) { return {1, 0, 0, 0, 0, height_m, 0, 1, 0}; }

Mat3 InverseGroundMatrix(double height_m) { return {1, 0, 0, 0, 0, 1, 0, 1 / height_m, 0}; }

Vec3 SourcePixel(_QM_POINT working_pixel) {
  return {double{kSourceScale} * working_pixel.x, double{kSourceScale} * working_pixel.y, 1};
}

RoadView::RoadView(const Mat3& camera_matrix, const Mat3& rotation, double height_m)
    : image_from_road_(camera_matrix * rotation * GroundMatrix(height_m)),
      road_from_image_(InverseGroundMatrix(height_m) * rotation.t() * camera_matrix.inv()) {}

std::optional<cv::Point2d> RoadView::ToRoad(const Vec3& source_pixel) const {
  const Vec3 road = Unproject(source_pixel);
  // The negated comparison also refuses a NaN. A road vector of (0.15, 1, 0.05) passes and gives
  // the point (3, 20), at a depth of 20 m.
  if (!(road[2] > kHorizonInverseDepth)) return std::nullopt;
  return cv::Point2d(road[0] / road[2], road[1] / road[2]);
}

std::optional<_QM_POINT> RoadView::ToRoadMm(_QM_POINT working_pixel) const {
  const std::optional<cv::Point2d> road = ToRoad(SourcePixel(working_pixel));
  if (!road) return std::nullopt;
  return _QM_POINT{SaturateCast(road->x * kMmPerM), SaturateCast(road->y * kMmPerM)};
}

_QM_POINT RoadView::ToSourcePixel(_QM_POINT road_mm) const {
  const Vec3 pixel = image_from_road_ * Vec3(road_mm.x / kMmPerM, road_mm.y / kMmPerM, 1);
  return {SaturateCast(pixel[0] / pixel[2]), SaturateCast(pixel[1] / pixel[2])};
}

DaxRtMatrixInfo DescribePose(const Mat3& rotation, double height_m, const Mat3& camera_matrix) {
  DaxRtMatrixInfo pose;
  StoreAsFloats(rotation, pose.R);
  pose.T[2] = static_cast<float>(height_m);
  StoreAsFloats(camera_matrix, pose.K);
  return pose;
}

// A rotation's transpose is its inverse, so the two matrices undo each other.
CarRotation DaxUpDateCarRotation(double yaw_rad) {
  const Mat3 to_road = RotationOf({0, 0, yaw_rad});
  return {to_road.t(), to_road};
}

}  // namespace qm::lane
