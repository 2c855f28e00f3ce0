/*
 * Keeps the two directions of a camera pose in step and carries points and rays between camera and
 * world. Loading sets only the camera-to-world angles and translation, so Sync_Camera_Model_Ext
 * has to follow before the ray functions use the rotation or the inverse pose.
 */
#include "src/camera/pose.h"

#include <algorithm>
#include <cmath>

#include "platform/files.h"
#include "src/camera/number_reader.h"
#include "src/common/print.h"
#include "src/numeric/rigid_transform.h"

namespace qm::camera {

void Sync_Camera_Model_Ext(Camera_Model_Ext_Struct* model) {
  Pose& forward = model->camera_to_world;
  Pose& inverse = model->world_to_camera;
  // The order matters: the inverse is built from the rotation just made, and its angles from the
  // inverse rotation.
  Cvt_Angles_To_Rotation_DB(forward.rotation, forward.angles);
  Inverse_RT_DB(inverse.rotation, inverse.translation, forward.rotation, forward.translation);
  Cvt_Rotation_To_Angles_DB(inverse.rotation, inverse.angles);
}

int Load_Camera_Model_Ext(Camera_Model_Ext_Struct* model, const char* path) {
  const auto text = zq::platform::ReadTextFile(path);
  if (!text) {
    QM_PRINT("Extrinsic param file %s cannot be opened\n", path);
    return 1;
  }
  NumberReader reader(*text);
  Pose pose = model->camera_to_world;
  if (!reader.ReadArray(pose.angles, 3) || !reader.ReadArray(pose.translation, 3)) return 1;
  model->camera_to_world = pose;
  return 0;
}

void Cam_Ray_To_World_Ray(double world[3], const double ray[3],
                          const Camera_Model_Ext_Struct* model) {
  const double* position = model->camera_to_world.translation;
  double direction[3];
  Mat_Mul_Vec_3by3_DB(direction, model->camera_to_world.rotation, ray);
  // Stretches the direction until it cancels the camera's height: at height 1000 with direction[2]
  // = -0.5, reach is 2000 and world[2] becomes 0.
  const double reach = -position[2] / direction[2];
  for (int i = 0; i < 3; ++i) world[i] = position[i] + reach * direction[i];
}

void World_Ray_To_Cam_Ray(double ray[3], const double world[3],
                          const Camera_Model_Ext_Struct* model) {
  double p[3];
  Transform(model->world_to_camera, world, p);
  // `world` must not be the camera's own position, which would make the length 0.
  const double length = std::hypot(p[0], p[1], p[2]);
  ray[0] = p[1] / length;
  ray[1] = p[0] / length;
  ray[2] = -p[2] / length;
}

void Transform(const Pose& pose, const double point[3], double out[3]) {
  // The separate buffer lets `out` be the same array as `point`, which the Point3f overload below
  // relies on.
  double rotated[3];
  Mat_Mul_Vec_3by3_DB(rotated, pose.rotation, point);
  for (int i = 0; i < 3; ++i) out[i] = rotated[i] + pose.translation[i];
}

Point3f Transform(const Pose& pose, Point3f point) {
  double p[3] = {point.x, point.y, point.z};
  Transform(pose, p, p);
  return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

void Cvt_Angles_To_Rotation_RPN(double rotation[9], const double angles[3]) {
  float narrow_angles[3], narrow_rotation[9];
  std::copy_n(angles, 3, narrow_angles);
  Cvt_Angles_To_Rotation(narrow_rotation, narrow_angles);
  std::copy_n(narrow_rotation, 9, rotation);
}

}  // namespace qm::camera
