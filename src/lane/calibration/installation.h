// The vehicles and forward lenses that the forward functions can work with. A calibration that
// is given another refuses it before it changes anything, since distances, times to collision and
// the lane departure would be wrong or never come. The limits are the host's, in
// "adas/layer_calibration.h".
#pragma once

#include "src/lane/forward_calibration.h"

namespace qm::lane {

/// The vehicle's size and the camera's place on it, in millimetres.
[[nodiscard]] bool IsUsableVehicle(const _Calibration_& vehicle);

/// A lens given with its pixel pitch, both in millimetres.
[[nodiscard]] bool IsUsableLens(float focus_mm, float pixel_mm);

/// A focal length in pixels of the 1280 x 720 image.
[[nodiscard]] bool IsUsableFocalLength(float focal_px);

/// The vehicle, and the lens unless it is null or its pixel pitch is 0 or below: such a lens stands
/// for that of the calibration INI file. A pitch of NaN or infinity is refused.
[[nodiscard]] bool IsUsableInstallation(const _Calibration_& vehicle, const _Camera_* lens);

}  // namespace qm::lane
