// What the stages of the end-of-line calibration hand to each other. Not locked: a process runs
// one calibration at a time.
#pragma once

#include <array>
#include <opencv2/core.hpp>

#include "src/calibration/end_of_line/calibration_tag.h"

namespace qm::calibration {

/// The folder of the lens table file and of the point files.
inline constexpr char catalogue_path[] = "./parameter/";

/// The rig's `qm_config.point_count` says how many of a camera's slots are in use.
inline constexpr int kMaxPointsPerCamera = 55;
template <typename T>
using PerPoint = std::array<T, kMaxPointsPerCamera>;

/// Camera to world: three angles in radians, then the position in millimetres.
using PoseVector = cv::Vec6d;

/// The unknowns of one camera.
struct CameraEstimate {
  PoseVector pose;
  cv::Vec2d centre;  ///< of the image, in pixels; only a table lens depends on it
};

struct Workspace {
  PerCamera<PerPoint<cv::Point2f>> image_corner{};
  PerCamera<PerPoint<cv::Vec3d>> world_points{};  ///< (x, y, 1) on the ground, millimetres
  PerCamera<CameraEstimate> calib_data_buff{};    ///< the last refinement's result
  struct {
    PerCamera<float> mean_error;  ///< of that result
  } EOL_g_param_adjuster{};
};

/// The process's one workspace.
Workspace& EolWorkspace();

[[nodiscard]] PoseVector ToPoseVector(const camera::Camera_Model_Ext_Struct& model);
/// The pose in both directions.
[[nodiscard]] camera::Camera_Model_Ext_Struct ToCameraModel(const PoseVector& pose);
/// `format` takes the camera and the six values.
void PrintPose(const char* format, int camera, const PoseVector& pose);

/// Gives every camera of the rig the table lens of the file in `catalogue_path`.
void LoadLensTables();

/// The unit ray of an image point under one of the rig's lenses, a `camera::LensModel`.
[[nodiscard]] cv::Vec3d CastRay(int lens_model, int camera, cv::Point2f pixel);

/// The ground point of a slot of `world_points`.
[[nodiscard]] inline cv::Vec3d OnGround(const cv::Vec3d& slot) {
  return {static_cast<float>(slot[0]), static_cast<float>(slot[1]), 0};
}

}  // namespace qm::calibration
