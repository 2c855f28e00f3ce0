// Where a camera stands on the vehicle. Millimetres and radians; re-entrant.
#pragma once

#include "adas/camera_pose.h"
#include "src/camera/surround_cameras.h"

namespace qm::camera {

/// Derives everything else from the camera-to-world angles and translation.
void Sync_Camera_Model_Ext(Camera_Model_Ext_Struct* model);

/// Reads the camera-to-world angles and translation, and does not synchronise. 0, or 1 with the
/// model unchanged unless the file begins with six numbers.
int Load_Camera_Model_Ext(Camera_Model_Ext_Struct* model, const char* path);

/// Where the line of sight along `ray` meets the ground. The ray must not be level.
void Cam_Ray_To_World_Ray(double world[3], const double ray[3],
                          const Camera_Model_Ext_Struct* model);

/// The unit ray towards a world point, in the axes of the omnidirectional lenses: (y, x, -z).
void World_Ray_To_Cam_Ray(double ray[3], const double world[3],
                          const Camera_Model_Ext_Struct* model);

void Transform(const Pose& pose, const double point[3], double out[3]);
/// Computed in double precision and rounded once.
[[nodiscard]] Point3f Transform(const Pose& pose, Point3f point);

/// R = Rz(angles[2]) * Ry(angles[1]) * Rx(angles[0]), in single precision.
void Cvt_Angles_To_Rotation_RPN(double rotation[9], const double angles[3]);

}  // namespace qm::camera
