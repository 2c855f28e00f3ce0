// The calibration block: all that the surround calibration finds and the bird view needs. Its
// file holds exactly these bytes, little-endian.
#pragma once

#include <cstdint>

#include "src/camera/fisheye_lens.h"
#include "src/camera/pose.h"

namespace qm::camera {

inline constexpr int32_t kBlockVersion = 2;

/// The bird view at full resolution, in pixels.
inline constexpr int32_t kGridWidth = 640;
inline constexpr int32_t kGridHeight = 720;

/// One camera. Its poses stand in the other order than in `Camera_Model_Ext_Struct`.
struct _intrin_extrin_param {
  FisheyeLens lens;
  Pose world_to_camera;
  Pose camera_to_world;
};
static_assert(sizeof(_intrin_extrin_param) == 344);

struct t_bv_init_params {
  int32_t version;
  int32_t grid_width;
  int32_t grid_height;
  /// From the vehicle's crosswise axis to the seam: front-left, front-right, rear-left, rear-right.
  int32_t junction_angle_deg[4];
  int32_t view_width_mm;  ///< the ground that the grid's width shows
  int32_t car_width_mm;   ///< an even number of grid pixels
  int32_t car_length_mm;
  PerCamera<_intrin_extrin_param> cameras;
};
static_assert(sizeof(t_bv_init_params) == 1416);

/// Pixels that a length covers when `grid_width` pixels show `view_width_mm`, rounded down.
[[nodiscard]] int32_t GridPixels(float length_mm, float view_width_mm,
                                 int32_t grid_width = kGridWidth);

/// The width itself when it covers an even number of grid pixels, else the width of one more.
[[nodiscard]] int32_t EvenCarWidth(int32_t car_width_mm, int32_t view_width_mm);

/// True when a bird view can be built on the block's version, grid, sizes and angles.
[[nodiscard]] bool HasUsableGeometry(const t_bv_init_params& block);

/// A block with one seam angle for all corners, and cameras that are still zero.
[[nodiscard]] t_bv_init_params MakeBlock(float view_width_mm, float car_width_mm,
                                         float car_length_mm, float junction_angle_deg);

[[nodiscard]] inline _intrin_extrin_param MakeCameraRecord(const FisheyeLens& lens,
                                                           const Camera_Model_Ext_Struct& pose) {
  return {lens, pose.world_to_camera, pose.camera_to_world};
}

[[nodiscard]] inline Camera_Model_Ext_Struct PoseOf(const _intrin_extrin_param& record) {
  return {record.camera_to_world, record.world_to_camera, 0};
}

}  // namespace qm::camera
