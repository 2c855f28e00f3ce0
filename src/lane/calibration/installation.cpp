/*
 * Turns the vehicle and lens structs into calls of the host's limit checks, and a non-zero answer
 * into true.
 */
#include "src/lane/calibration/installation.h"

#include <cmath>

#include "adas/layer_calibration.h"

namespace qm::lane {

bool IsUsableVehicle(const _Calibration_& vehicle) {
  return QmIsForwardVehicle(vehicle.CarLength, vehicle.CarWidth, vehicle.LeftDistance,
                            vehicle.RightDistance, vehicle.FrontDistance, vehicle.DisLen2Tyre,
                            vehicle.CameraHeight) != 0;
}

// The host's check takes micrometres: 5.47 mm and 0.003 mm go in as 5470 and 3.
bool IsUsableLens(float focus_mm, float pixel_mm) {
  constexpr double kUmPerMm = 1000;
  return QmIsForwardLens(focus_mm * kUmPerMm, pixel_mm * kUmPerMm) != 0;
}

bool IsUsableFocalLength(float focal_px) { return QmIsForwardFocalLength(focal_px) != 0; }

bool IsUsableInstallation(const _Calibration_& vehicle, const _Camera_* lens) {
  if (!IsUsableVehicle(vehicle)) return false;
  // Minus infinity is also below 0, so the finite test sends it on to IsUsableLens, as NaN goes by
  // failing the comparison.
  if (lens == nullptr || (lens->CameraDx <= 0 && std::isfinite(lens->CameraDx))) return true;
  return IsUsableLens(lens->CameraFocus, lens->CameraDx);
}

}  // namespace qm::lane
