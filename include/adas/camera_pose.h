// Where a surround camera stands on the vehicle, both ways round. The world frame is the
// vehicle's: origin on the ground under its centre, x to its right, y to its front, z up.
// Millimetres and radians. C++ only.
#pragma once

#include "adas/export.h"

namespace qm::camera {

/// Maps p to rotation * p + translation.
struct Pose {
  double angles[3];  ///< about x, y and z: rotation = Rz * Ry * Rx
  double translation[3];
  double rotation[9];  ///< row-major
};
ADAS_ASSERT_SIZE(Pose, 15 * 8);

/// One camera's pose in both directions.
struct Camera_Model_Ext_Struct {
  Pose camera_to_world;  ///< its translation is the camera's position
  Pose world_to_camera;
  double reserved;
};
ADAS_ASSERT_SIZE(Camera_Model_Ext_Struct, 31 * 8);

}  // namespace qm::camera
