#pragma once

#include "adas/layer_calibration.h"

namespace qm::pipeline {

/// What the host reads as "not a number".
inline constexpr float kInvalidDeviation = 10086;

/// The largest of the cameras' deviations, in pixels, logging each in turn. A camera whose
/// deviation is not a number makes it kInvalidDeviation, unless a larger one follows.
[[nodiscard]] float MaxDeviation(const _QmCalibrationErrorInfo& report);

}  // namespace qm::pipeline
