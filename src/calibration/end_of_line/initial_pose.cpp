/*
 * Fills the workspace with the station's point pairs and solves a starting pose for each camera
 * from them by perspective-n-point. StorePointPairs has to run first, because
 * Eol_calculate_init_rt takes its points from the workspace alone. The solver returns the ground's
 * pose in the camera, which is turned round into the camera's position and angles in the vehicle
 * frame before it is stored.
 */
#include "src/calibration/end_of_line/initial_pose.h"

#include <cmath>
#include <opencv2/calib3d.hpp>
#include <optional>

#include "src/calibration/end_of_line/workspace.h"
#include "src/calibration/fisheye.h"
#include "src/camera/rig.h"
#include "src/common/print.h"

namespace qm::calibration {
namespace {

constexpr float kGimbalLockCosine = 1e-6f;

void PrintColumn(const char* label, const cv::Vec3d& v) {
  QM_PRINT("%s[%.16g;\n %.16g;\n %.16g]\n", label, v[0], v[1], v[2]);
}

std::optional<PoseVector> SolveCamera(int camera) {
  const int count = camera::Rig().qm_config.point_count;
  const auto& ground = EolWorkspace().world_points[camera];
  const auto& pixels = EolWorkspace().image_corner[camera];

  QM_PRINT("solvepnp ransac \n\n");
  QM_PRINT("undistortPoints ransac \n\n");
  // Only the first point_count pairs take part. The ground points are in millimetres, and so is
  // the translation.
  const auto to_camera =
      Fisheye(camera::Rig().intrinsic[camera])
          .SolvePose({ground.begin(), ground.begin() + count},
                     {pixels.begin(), pixels.begin() + count}, cv::SOLVEPNP_ITERATIVE);
  if (!to_camera) return std::nullopt;
  PrintColumn("tvec:", to_camera->tvec);
  PrintColumn("rvec:", to_camera->rvec);

  // The transpose of a rotation is its inverse. The camera's position follows as -R't: without any
  // rotation, t = (0, 0, 1500) puts the camera at (0, 0, -1500).
  const cv::Matx33d to_world = to_camera->Rotation().t();
  const cv::Vec3d position = -(to_world * to_camera->tvec);
  const cv::Point3f angles = rotationMatrixToEulerAngles(to_world);
  QM_PRINT("angle_xyz2:%g %g %g \n", angles.x, angles.y, angles.z);
  return PoseVector(angles.x, angles.y, angles.z, position[0], position[1], position[2]);
}

}  // namespace

void StorePointPairs(const TargetPoints& image, const TargetPoints& ground) {
  const camera::CalibrationConfig& config = camera::Rig().qm_config;
  // Half the difference of the opposite offsets, in metres. With offset_x_b = 0.3 and offset_x_a =
  // 0.1, x moves by 0.1, and a point at 1.2 is stored as 1300 mm.
  const cv::Point2f shift_m((config.offset_x_b - config.offset_x_a) / 2,
                            (config.offset_y_a - config.offset_y_b) / 2);
  Workspace& workspace = EolWorkspace();
  for (int camera = 0; camera < kCameraCount; ++camera) {
    for (int i = 0; i < kTargetPoints; ++i) {
      const cv::Point2f pixel = image[camera][i];
      const cv::Point2f ground_mm = (ground[camera][i] + shift_m) * 1000.0f;
      workspace.image_corner[camera][i] = pixel;
      workspace.world_points[camera][i] = {ground_mm.x, ground_mm.y, 1};
      QM_PRINT("===================camid=%d=========i=%d\n", camera, i);
      QM_PRINT("img_x=%f,img_y=%f\n", pixel.x, pixel.y);
      QM_PRINT("%f,%f\n", ground_mm.x, ground_mm.y);
    }
  }
}

int Eol_calculate_init_rt(CameraPoses& ext) {
  LoadLensTables();
  for (int camera = 0; camera < kCameraCount; ++camera) {
    const std::optional<PoseVector> pose = SolveCamera(camera);
    // Stops at the first camera without a pose; those before it have already been replaced in ext.
    if (!pose) return -1;
    PrintPose("&&init_rt[%d] %f %f %f %f %f %f\n", camera, *pose);
    ext[camera] = ToCameraModel(*pose);
  }
  return 0;
}

cv::Point3f rotationMatrixToEulerAngles(const cv::Matx33d& rotation) {
  const cv::Matx33d& r = rotation;
  // This is the magnitude of cos y, so y comes out between -90 and 90 degrees.
  const auto cos_y = static_cast<float>(std::hypot(r(0, 0), r(1, 0)));
  const double about_y = std::atan2(-r(2, 0), cos_y);
  // With y at 90 degrees, x and z turn about the same axis and only their combination is known.
  // Setting z to 0 leaves cos x and -sin x in the middle row, from which x is read.
  if (cos_y < kGimbalLockCosine) return cv::Point3d(std::atan2(-r(1, 2), r(1, 1)), about_y, 0);
  return cv::Point3d(std::atan2(r(2, 1), r(2, 2)), about_y, std::atan2(r(1, 0), r(0, 0)));
}

}  // namespace qm::calibration
