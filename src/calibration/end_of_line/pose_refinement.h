// The joint Levenberg-Marquardt refinement of the four cameras on the workspace's point pairs.
//
// A camera's error is the mean over its points of a weighted sum of the miss in the image and the
// miss on the ground. It grows by about 0.1 for each millimetre of the latter.
#pragma once

#include "src/calibration/end_of_line/workspace.h"

namespace qm::calibration {

/// A camera whose error is above this has points that do not fit one pose: the refinement starts
/// it again and the estimator's verdict names it. Points found well on a clean floor, from cameras
/// 1.5 m high or more, stay below a third of it.
inline constexpr float kPoorError = 1.0f;
/// The refinement stops early once every camera's error is below this.
inline constexpr float kGoodError = 0.5f;

/// Verdicts of `EOL_pose_estimator`. The number of the first camera at fault is added.
enum EstimatorStatus : int {
  kEstimateGood = 0,
  kErrorTooLarge = 16,
  kCentreOffDesign = 24,
  kLensScaleOffDesign = 28,
};

/// Refines `ext` and the centres of `intr` in place, leaves the result in the workspace too, and
/// returns an `EstimatorStatus`.
int EOL_pose_estimator(CameraPoses& ext, CameraLenses& intr, const Smc_Cal_Tag& tag,
                       float residual[kCameraCount]);

/// Replaces each camera by the best values found. `residual` gets the errors of the minimiser's
/// last evaluation, which need not be those of the best values.
void EOL_absolute_estimator_driver(PerCamera<CameraEstimate>& cameras,
                                   float residual[kCameraCount]);

/// Sets the poses, and the centres of the lenses, to those of the last refinement.
void EOL_get_result(CameraPoses& ext, CameraLenses& intr);

}  // namespace qm::calibration
