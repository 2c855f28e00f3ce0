// The exported entries of the forward camera: its calibration and what follows from it.

#include <algorithm>
#include <cmath>

#include "adas/forward_calibration.h"
#include "adas/layer.h"
#include "src/common/forward_state.h"
#include "src/common/ground_plane.h"
#include "src/common/no_throw.h"
#include "src/common/numeric_cast.h"
#include "src/forward/warn/warn_config.h"
#include "src/lane/forward_calibration.h"
#include "src/pipeline/layer.h"

namespace {

using qm::pipeline::Channel;
using qm::pipeline::kWorkingToCamera;
using qm::pipeline::Stages;

Channel& ForwardChannel() { return qm::pipeline::Layer::Instance().channel(DATA_CHANNEL_ADAS); }

// During a calibration the live settings are its own, so the last installed ones stand in.
_QM_SETTINGS CurrentSettings() {
  const qm::MutexLock between_frames(qm::g_forward_state_mutex);
  _QM_SETTINGS settings;
  if (ForwardChannel().calibrating()) {
    qm::QmGetSettings(&settings);
  } else {
    settings = *qm::qmGetSettings();
  }
  return settings;
}

void Echo(const _CameraCalibration& camera) {
  QM_PRINT("pCameraCalibration->fCarWidth=%d\n", camera.fCarWidth);
  QM_PRINT("pCameraCalibration->fRefTop=%d\n", camera.fRefTop);
  QM_PRINT("pCameraCalibration->fRefCenter=%d\n", camera.fRefCenter);
  QM_PRINT("pCameraCalibration->fDisLen2Tyre=%d\n", camera.fDisLen2Tyre);
  QM_PRINT("pCameraCalibration->fCameraHeight=%d\n", camera.fCameraHeight);
  QM_PRINT("pCameraCalibration->fCarLen=%d\n", camera.fCarLen);
  QM_PRINT("pCameraCalibration->fCameraFocus=%f\n", camera.fCameraFocus);
  QM_PRINT("pCameraCalibration->fCameraDx=%f\n", camera.fCameraDx);
}

qm::lane::_Calibration_ VehicleOf(const _CameraCalibration& camera) {
  const int64_t half_width = camera.fCarWidth / 2;
  qm::lane::_Calibration_ vehicle;
  vehicle.CarLength = static_cast<float>(camera.fCarLen);
  vehicle.CarWidth = static_cast<float>(camera.fCarWidth);
  vehicle.LeftDistance = static_cast<float>(half_width - camera.fRefCenter);
  vehicle.RightDistance = static_cast<float>(half_width + camera.fRefCenter);
  vehicle.FrontDistance = static_cast<float>(camera.fRefTop);
  vehicle.DisLen2Tyre = static_cast<float>(camera.fDisLen2Tyre);
  vehicle.CameraHeight = static_cast<float>(camera.fCameraHeight);
  return vehicle;
}

// An installation that no vehicle has, or a stored vanishing point that no calibration takes, is
// refused before anything changes, so the channel goes on with the settings it had. After any other
// failure the channel stays paused: warnings from a camera that could not be calibrated would not
// be true. A success resumes it before the pause for the flash, which holds no lock, so that
// frames, a stop or the next calibration need not wait for that second.
int CalibrateAndResume(const _CameraCalibration& camera, _QM_POINT* marks, bool automatic,
                       bool* written) ADAS_REQUIRES(qm::lane::g_forward_calibration_mutex) {
  const qm::lane::_Calibration_ vehicle = VehicleOf(camera);
  qm::lane::_Camera_ lens{};
  lens.CameraFocus = camera.fCameraFocus;
  lens.CameraDx = camera.fCameraDx;

  // The lock held keeps the vanishing point from changing between the check and the calibration.
  if (!qm::lane::CanCalibrate(vehicle, &lens, marks != nullptr)) {
    QM_PRINT("QmCalibrationProcess refused: no vehicle, lens or vanishing point of this kind\n");
    return -1;
  }

  ForwardChannel().SetCalibrating(true);
  const auto resume = [automatic](Stages& stages) {
    return automatic ? stages.track.StartIfWaiting() : stages.track.QmReInit();
  };
  if (qm::lane::QmCalibrationProcess(marks, &vehicle, &lens, automatic, written) != 0 ||
      !ForwardChannel().WithStages(resume)) {
    QM_PRINT("QmCalibrationProcess error\n");
    return -1;
  }
  QM_PRINT("QmCalibrationProcess ok\n");
  ForwardChannel().SetCalibrating(false);
  return 0;
}

int Calibrate(const _CameraCalibration& camera, _QM_POINT* marks, bool automatic) {
  bool written = false;
  int result = -1;
  {
    const qm::MutexLock one_at_a_time(qm::lane::g_forward_calibration_mutex);
    result = CalibrateAndResume(camera, marks, automatic, &written);
  }
  if (written) qm::lane::LetTheFlashSettle();
  return result;
}

int CalibrateFromInstallation(const _CameraCalibration* camera, bool automatic) {
  if (camera == nullptr) return -1;
  Echo(*camera);
  return qm::NoThrow(__func__, [&] { return Calibrate(*camera, nullptr, automatic); });
}

}  // namespace

int QmCameraCalibration(const _CameraCalibration* camera) {
  return CalibrateFromInstallation(camera, false);
}

int QmAutoCameraCalibration(const _CameraCalibration* camera) {
  return CalibrateFromInstallation(camera, true);
}

int QmManualCameraCalibration(const _CameraCalibration* camera, _CalibrationPoint* points) {
  constexpr int kMarks = 4;
  if (camera == nullptr || points == nullptr) return -1;
  std::array<_QM_POINT, qm::lane::kCalibrationPoints> work{};
  std::copy_n(points, kMarks, work.begin());
  if (qm::NoThrow(__func__, [&] { return Calibrate(*camera, work.data(), false); }) != 0) return -1;

  points[kMarks] = work.back();
  QM_PRINT("pCalibrationPoint[4].x=%d,pCalibrationPoint[4].y=%d\n", work.back().x, work.back().y);
  return 0;
}

int QmGetCameraCalibrationInfo(_CameraCalibration* out) {
  if (out == nullptr) return -1;
  const _QM_SETTINGS settings = CurrentSettings();
  out->fCarLen = settings.m_nCarLen;
  out->fCarWidth = settings.m_nCarWidth;
  out->fRefCenter = qm::SaturateCast(std::trunc(settings.m_nCarWidth / 2.0) - settings.m_nCarLeft);
  out->fRefTop = settings.m_nFront;
  out->fDisLen2Tyre = settings.nDisLen2Tyre;
  out->fCameraHeight = qm::SaturateCast(settings.fCameraHeight);
  out->fCameraFocus = static_cast<float>(settings.nFocusUm) / 1000;
  const float focal_pixels = settings.pfCameParam[0];
  if (focal_pixels > 0) out->fCameraDx = out->fCameraFocus / focal_pixels;
  return 0;
}

int QmGetSelfCalibrationStatus() {
  constexpr int kAutomatic = 2;
  return CurrentSettings().nCheckType == kAutomatic;
}

int QmGetVanishPoint(_CalibrationPoint* out) {
  if (out == nullptr) return -1;
  const _QM_POINT working = CurrentSettings().ptVanishing;
  // The settings file may hold any value.
  const auto in_camera = [](double px) { return qm::SaturateCast(px * kWorkingToCamera); };
  *out = {in_camera(working.x), in_camera(working.y)};
  return 0;
}

int QmSetVanishPoint(const _CalibrationPoint* point) {
  const qm::MutexLock not_while_calibrating(qm::lane::g_forward_calibration_mutex);
  return qm::lane::QmSetVanishPoint(point);
}

int QmProcessGenGSettingsBuf(const _QmSelfCailInfo* info) {
  return qm::NoThrow(__func__, [info] { return qm::lane::SaveLearntSettings(info); });
}

int QmGetDistanceLine(_LinePoint* out, float distance, float width) {
  constexpr float g_fNearDistance = 2;
  constexpr float kMinWidth = 2;
  QM_PRINT("fDistance=%f\n", distance);
  const bool usable = distance >= g_fNearDistance && width >= kMinWidth &&
                      std::isfinite(distance) && std::isfinite(width);
  if (out == nullptr || !usable) return -1;

  const _QM_SETTINGS camera = CurrentSettings();
  out->ptBegin = qm::GroundToImage(camera, {-width / 2, distance});
  out->ptEnd = qm::GroundToImage(camera, {width / 2, distance});
  QM_PRINT("pLinePoint->ptBegin.x=%d,pLinePoint->ptBegin.y=%d\n", out->ptBegin.x, out->ptBegin.y);
  QM_PRINT("pLinePoint->ptEnd.x=%d,pLinePoint->ptEnd.y=%d\n", out->ptEnd.x, out->ptEnd.y);
  return 0;
}

int QmSetFcwWarnSensitivity(int sensitivity) {
  qm::forward::QmSetFcwSensitivity(static_cast<uint8_t>(sensitivity));
  return 0;
}
