// What the caller of the end-of-line calibration knows beforehand: the cameras as designed, and
// where the station's targets lie. Millimetres and radians.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "src/camera/cam_model64.h"
#include "src/camera/omni_lens.h"
#include "src/camera/pose.h"

namespace qm::calibration {

using camera::kCameraCount;
using camera::PerCamera;

using CameraPoses = PerCamera<camera::Camera_Model_Ext_Struct>;
using CameraLenses = PerCamera<camera::Camera_Model_Cam_Int_Struct>;

struct Bev_Calib_Param_Bev_EOL_Param_Struct {
  int32_t layout_type;      ///< 0, 1 or 2
  float front_rear_offset;  ///< of the front and rear targets
  float width_extent;       ///< of the vehicle
  float length_extent;
  float side_offset_right;  ///< of that side's middle target
  float side_offset_left;
};

struct Smc_Cal_Tag {
  struct Camera {
    camera::Camera_Model_Cam_Int_Struct lens;
    std::array<float, 6> nominal_pose;  ///< camera to world: three angles, then the position
  };

  PerCamera<Camera> cameras{};
  Bev_Calib_Param_Bev_EOL_Param_Struct station{};
  std::vector<std::array<float, camera::kLensTableSize>> lens_tables;
};

}  // namespace qm::calibration
