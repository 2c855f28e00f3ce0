#include "src/lane/calibration/installation.h"

#include <cmath>

#include "adas/layer_calibration.h"

namespace qm::lane {
namespace {

// NaN lies within no range.
bool Within(double value, double least, double most) { return value >= least && value <= most; }

}  // namespace

bool IsUsableVehicle(const _Calibration_& vehicle) {
  const double length = vehicle.CarLength;
  return Within(vehicle.CarWidth, QM_CAR_WIDTH_MIN_MM, QM_CAR_WIDTH_MAX_MM) &&
         Within(length, QM_CAR_LENGTH_MIN_MM, QM_CAR_LENGTH_MAX_MM) &&
         Within(vehicle.CameraHeight, QM_CAMERA_HEIGHT_MIN_MM, QM_CAMERA_HEIGHT_MAX_MM) &&
         Within(vehicle.LeftDistance, 0, vehicle.CarWidth) &&
         Within(vehicle.RightDistance, 0, vehicle.CarWidth) &&
         Within(vehicle.FrontDistance, 0, length) && Within(vehicle.DisLen2Tyre, -length, length);
}

bool IsUsableLens(float focus_mm, float pixel_mm) {
  constexpr double kUmPerMm = 1000;
  return Within(focus_mm * kUmPerMm, QM_LENS_FOCUS_MIN_UM, QM_LENS_FOCUS_MAX_UM) && pixel_mm > 0 &&
         std::isfinite(pixel_mm) && IsUsableFocalLength(focus_mm / pixel_mm);
}

bool IsUsableFocalLength(float focal_px) {
  return Within(focal_px, QM_FOCAL_LENGTH_MIN_PX, QM_FOCAL_LENGTH_MAX_PX);
}

bool IsUsableInstallation(const _Calibration_& vehicle, const _Camera_* lens) {
  if (!IsUsableVehicle(vehicle)) return false;
  if (lens == nullptr || lens->CameraDx <= 0) return true;
  return IsUsableLens(lens->CameraFocus, lens->CameraDx);
}

}  // namespace qm::lane
