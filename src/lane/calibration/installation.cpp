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
  return QmIsForwardLens(focus_mm * kUmPerMm, pixel_mm * kUmPerMm) != 0;
}

bool IsUsableFocalLength(float focal_px) {
  return Within(focal_px, QM_FOCAL_LENGTH_MIN_PX, QM_FOCAL_LENGTH_MAX_PX);
}

bool IsUsableInstallation(const _Calibration_& vehicle, const _Camera_* lens) {
  if (!IsUsableVehicle(vehicle)) return false;
  if (lens == nullptr || (lens->CameraDx <= 0 && std::isfinite(lens->CameraDx))) return true;
  return IsUsableLens(lens->CameraFocus, lens->CameraDx);
}

}  // namespace qm::lane
