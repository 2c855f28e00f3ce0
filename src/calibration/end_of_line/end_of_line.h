// The end-of-line calibration: the poses of four cameras from image points and the ground points
// that they show. Call `Eol_Init`, `Eol_Process` and `Eol_Get_Result` in this order.
//
// It works on the process's rig and workspace, so one calibration may run at a time.
#pragma once

#include <memory>

#include "src/calibration/end_of_line/calibration_tag.h"
#include "src/calibration/end_of_line/initial_pose.h"
#include "src/calibration/end_of_line/target_layout.h"

namespace qm::calibration {

using EolHandle = std::unique_ptr<Auto_Calib_Struct>;

inline constexpr int kEolNoMemory = 6;

/// Lays out the tag's station. 0, or `kEolNoMemory` with `handle` unchanged.
int Eol_Init(EolHandle* handle, const Smc_Cal_Tag& tag);

/// Solves the poses with the rig's fisheye lenses. `image` is in pixels, `ground` in metres in the
/// vehicle frame. 0, however large a `residual`; -1 without a handle, or when a camera gets no
/// finite pose above the floor.
int Eol_Process(const EolHandle& handle, const Smc_Cal_Tag& tag, const TargetPoints& image,
                const TargetPoints& ground, float residual[kCameraCount]);

/// The solved poses, and the tag's lenses with the refined centres.
void Eol_Get_Result(CameraPoses& ext, CameraLenses& intr, const Smc_Cal_Tag& tag);

/// The cameras as designed. False when one names a lens table that the tag lacks; the models
/// point into the tag's tables.
[[nodiscard]] bool EOL_Smc_Cfg(PerCamera<camera::Cam_Model64>& models, CameraLenses& intr,
                               CameraPoses& ext, const Smc_Cal_Tag& tag);

}  // namespace qm::calibration
