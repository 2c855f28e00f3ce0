/*
 * Holds the state that the calibration stages share, and converts between six-value poses, camera
 * models and viewing rays. The state is one object for the whole process, handed out by reference,
 * so a stage's changes are seen by the next one. Lenses are not part of it: loading and ray
 * casting work on the rig.
 */
#include "src/calibration/end_of_line/workspace.h"

#include <algorithm>
#include <string>

#include "src/camera/rig.h"
#include "src/common/print.h"

namespace qm::calibration {

namespace {
Workspace g_workspace;
}

Workspace& EolWorkspace() { return g_workspace; }

PoseVector ToPoseVector(const camera::Camera_Model_Ext_Struct& model) {
  PoseVector pose;
  std::copy_n(model.camera_to_world.angles, 3, pose.val);
  std::copy_n(model.camera_to_world.translation, 3, pose.val + 3);
  return pose;
}

camera::Camera_Model_Ext_Struct ToCameraModel(const PoseVector& pose) {
  camera::Camera_Model_Ext_Struct model{};
  std::copy_n(pose.val, 3, model.camera_to_world.angles);
  std::copy_n(pose.val + 3, 3, model.camera_to_world.translation);
  // Comes after both copies, since the opposite direction follows from the finished
  // camera-to-world pose.
  camera::Sync_Camera_Model_Ext(&model);
  return model;
}

void PrintPose(const char* format, int camera, const PoseVector& pose) {
  QM_PRINT(format, camera, pose[0], pose[1], pose[2], pose[3], pose[4], pose[5]);
}

void LoadLensTables() {
  const std::string path = std::string(catalogue_path) + "intrinsic.txt";
  for (camera::_QM_INTRISIC& lens : camera::Rig().intrinsic0) qmLoadIntrinsic(path.c_str(), lens);
}

cv::Vec3d CastRay(int lens_model, int camera, cv::Point2f pixel) {
  const camera::CameraRig& rig = camera::Rig();
  const double point[2] = {pixel.x, pixel.y};
  cv::Vec3d ray(0, 0, 1);
  if (lens_model == camera::kTableLens) {
    Image_Point_To_Cam_Ray_look_table(ray.val, point, rig.intrinsic0[camera]);
  } else if (lens_model == camera::kOmniLens) {
    camera::vessaro_point_to_cam(ray.val, point, rig.vessaro_intrinsic[camera]);
  } else {
    // Any model other than the table and omni lenses ends up here. This call takes the camera's
    // number, not a lens record.
    const camera::Point3f bearing = camera::img_to_bearing(camera, {pixel.x, pixel.y});
    ray = {bearing.x, bearing.y, bearing.z};
  }
  return ray;
}

}  // namespace qm::calibration
