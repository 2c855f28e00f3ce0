// The one-shot calibration of the four surround cameras, from targets on the floor to the
// calibration block's file.
//
// It runs on the caller's thread for up to a few seconds and writes the process's camera rig, so
// it must not overlap with another calibration or with a bird-view set-up.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>

#include "adas/layer_calibration.h"
#include "src/calibration/end_of_line/initial_pose.h"

namespace qm::calibration {

/// The mode that searches the frames for the targets. In any other, an operator has picked them.
inline constexpr int kAutomaticMode = 1;

/// Where each camera stands in the host's order, which is front, right, rear, left.
inline constexpr PerCamera<int> kHostPosition = {3, 0, 1, 2};

/// The cameras' luma planes in the host's order, 1280 x 720.
using HostImages = PerCamera<cv::Mat>;

/// Solves the poses and replaces the block file: 0, or -1 with the file as it was.
///
/// The automatic mode refuses a calibration whose targets do not lie where the request puts them
/// (`TargetAtFault`), and reports the target at fault as not found by both cameras that see it.
/// The other modes take the operator's points however large the deviations.
///
/// `points` and the deviations of `report` are in camera order, the search results in the order of
/// `images`. Each camera has its left target, then its right one, and each target the corners far
/// left, far right, near left, near right.
///
/// The automatic mode reads `images`, and writes `points`, the search results and, unless it is
/// null, the 640 x 720 NV12 `picture`. A request refused before the search reports every target
/// and board as not found. The other modes read `points`.
int QmFusionCalibrationProcess(const std::string& block_path, const std::string& camera_text_path,
                               const HostImages& images, const _QmFisheyeCameraCalibration& site,
                               TargetPoints& points, int mode, _QmCalibrationErrorInfo& report,
                               uint8_t* picture);

}  // namespace qm::calibration
