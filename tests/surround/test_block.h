#pragma once

#include <cstring>

#include "sim/surround/cameras.h"
#include "src/camera/calibration_block.h"

/// On the full grid it stands at (240, 168) and measures 160 x 384.
inline constexpr sim::surround::Vehicle kVehicle = {6000, 2500};

inline qm::camera::t_bv_init_params BlockOf(const sim::surround::Vehicle& vehicle = kVehicle) {
  qm::camera::t_bv_init_params block;
  std::memcpy(&block, CalibrationBlock(vehicle, MountCameras(vehicle)).data(), sizeof block);
  return block;
}
