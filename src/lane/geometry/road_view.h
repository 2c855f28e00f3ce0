// A pinhole camera above a flat road. Road axes: X right, Y forward, Z up, from the point below
// the camera. Camera axes: x right, y down, z forward.
#pragma once

#include <optional>

#include "src/common/geometry_types.h"
#include "src/common/settings.h"
#include "src/lane/geometry/rotation.h"

namespace qm::lane {

/// The forward camera as the road geometry uses it.
struct CameraParams {
  Mat3 matrix;  ///< Source pixels, no skew.
  double height_m = 0;
  _QM_POINT vanishing{};   ///< Working pixels.
  double heading_rad = 0;  ///< The camera's yaw on the vehicle.
};

/// With `use_heading`, a learnt heading is taken from the settings if they hold one.
[[nodiscard]] CameraParams CameraOf(const _QM_SETTINGS& settings, bool use_heading);

/// Turns the axes of a level camera into road axes.
[[nodiscard]] Mat3 LevelCameraToRoad();

/// Maps a road point (X, Y, 1) into the axes of a level camera, and back.
[[nodiscard]] Mat3 GroundMatrix(double height_m);
[[nodiscard]] Mat3 InverseGroundMatrix(double height_m);

/// A point of the working image as a homogeneous source pixel.
[[nodiscard]] Vec3 SourcePixel(_QM_POINT working_pixel);

/// The mapping between the image and the road for one pose of the camera.
class RoadView {
 public:
  RoadView() = default;
  /// `rotation` turns the axes of a level camera into those of this one.
  RoadView(const Mat3& camera_matrix, const Mat3& rotation, double height_m);

  /// The homogeneous road point in metres; its third entry is the inverse of the point's depth.
  [[nodiscard]] Vec3 Unproject(const Vec3& source_pixel) const {
    return road_from_image_ * source_pixel;
  }

  /// The road point in metres; none on or above the horizon.
  [[nodiscard]] std::optional<cv::Point2d> ToRoad(const Vec3& source_pixel) const;

  /// The same from working pixels to millimetres.
  [[nodiscard]] std::optional<_QM_POINT> ToRoadMm(_QM_POINT working_pixel) const;

  /// From millimetres to source pixels.
  [[nodiscard]] _QM_POINT ToSourcePixel(_QM_POINT road_mm) const;

 private:
  Mat3 image_from_road_;
  Mat3 road_from_image_;
};

/// A camera pose as it is handed out: rotation, position (0, 0, height in m) and camera matrix.
struct DaxRtMatrixInfo {
  float R[9] = {};
  float T[3] = {};
  float K[9] = {};
};

[[nodiscard]] DaxRtMatrixInfo DescribePose(const Mat3& rotation, double height_m,
                                           const Mat3& camera_matrix);

/// The vehicle's heading against the road, as a rotation about the vertical in both directions.
struct CarRotation {
  Mat3 g_fCarRotation;  ///< Road to vehicle.
  Mat3 g_fCarRotation2World;
};

[[nodiscard]] CarRotation DaxUpDateCarRotation(double yaw_rad);

}  // namespace qm::lane
