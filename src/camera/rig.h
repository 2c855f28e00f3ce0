// The models of the four cameras that are in force, and projections by camera number.
//
// Nothing here is locked: a calibration or a bird-view set-up, which write the rig, must not
// overlap with each other or with a reader. `camera` is a `CameraNumber` and is not checked.
#pragma once

#include <cstdint>

#include "adas/geometry.h"
#include "src/camera/calibration_block.h"
#include "src/camera/omni_lens.h"
#include "src/camera/table_lens.h"

namespace qm::camera {

/// Any other value, such as the 0 at load, means the fisheye lens too.
enum LensModel : int32_t { kTableLens = 1, kOmniLens = 2, kFisheyeLens = 3 };

struct CalibrationConfig {
  int32_t point_count;  ///< per camera
  int32_t reserved;
  int32_t lens_model;
  float offset_x_a, offset_x_b, offset_y_a, offset_y_b;  ///< shift the targets; metres
  int32_t skip_initial_pose;
};

/// A camera as the camera text file places it.
struct NominalCamera {
  Camera_Model_Ext_Struct pose;  ///< rotations and translations only
  double angles[3];              ///< world to camera: Ry(angles[1]) * Rx(angles[2]) * Rz(angles[0])
  float homography[9];           ///< from the ground to the undistorted image, row-major
};

struct CameraRig {
  CalibrationConfig qm_config{};
  PerCamera<FisheyeLens> intrinsic{};
  PerCamera<_QM_INTRISIC> intrinsic0;
  PerCamera<_OcamParams> vessaro_intrinsic{};
  int32_t if_use_factory = 1;  ///< `get_img_to_world`: 1 table lens, else omnidirectional
  PerCamera<_intrin_extrin_param> g_carLine_intrin_extrin_params{};  ///< of the block in force
  PerCamera<NominalCamera> morwent_RPN{};
};

/// The process's one rig.
CameraRig& Rig();

// ---- With `intrinsic` ----

[[nodiscard]] _QM_FLOAT_POINT camera_to_img(Point3f point, int camera);
[[nodiscard]] Point3f img_to_bearing(int camera, _QM_FLOAT_POINT pixel);
void distort(float pt[2], float jacobian[4], int camera);

// ---- With the lens that `qm_config` selects ----

/// A point outside a table lens's field leaves `pixel` unchanged.
void ProjectWithSelectedLens(const double point[3], int camera, double pixel[2]);

// ---- With the calibration block's records ----

[[nodiscard]] _QM_FLOAT_POINT camera_to_img_intrinsic(Point3f point, int camera);
void WordToImgAuto(const float world[3], int camera, double out[2]);

// ---- With the camera text file's records ----

[[nodiscard]] _QM_FLOAT_POINT world_to_pic(int camera, const float ground[2]);
/// Through the homography instead of the pose.
[[nodiscard]] _QM_FLOAT_POINT world_to_pic_2D(int camera, const float ground[2]);
/// The ground point of a pixel in metres; (0, 0, 0) for one that does not look down.
[[nodiscard]] Point3f img_point_to_world_bearing(int camera, _QM_FLOAT_POINT pixel);

// ---- From a (v, u) image point to the ground, with the caller's poses ----

/// With the omnidirectional lens.
void img_to_world(const Camera_Model_Ext_Struct* model, int camera, const double pt[2],
                  double world[3]);
/// With the lens that `if_use_factory` selects.
void get_img_to_world(const double pt[2], double world[3], int camera,
                      const PerCamera<Camera_Model_Ext_Struct>& models);

}  // namespace qm::camera
