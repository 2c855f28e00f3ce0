// Calibration of the forward camera: turns installation values and a vanishing point into the
// settings record, saves it as the settings file and installs it as the live settings.
//
// Everything runs on the caller's thread, one calibration at a time. The live settings are read and
// replaced under the forward state's lock, which these take themselves where they do not say that
// their caller holds it, and never across the save's pause. Source pixels are 1280 x 720, working
// pixels 640 x 360.
#pragma once

#include <cstdint>
#include <optional>

#include "adas/forward_calibration.h"
#include "adas/settings.h"
#include "src/common/forward_state.h"
#include "src/common/geometry_types.h"

namespace qm::lane {

/// The vehicle and the camera's place on it, in millimetres.
struct _Calibration_ {
  float CarLength = 0;
  float CarWidth = 0;
  float LeftDistance = 0;  ///< From the camera to the vehicle's left side.
  float RightDistance = 0;
  float FrontDistance = 0;
  float DisLen2Tyre = 0;  ///< From the camera to the front tyres.
  float CameraHeight = 0;
  int32_t ReferencePointFlag = 0;
};

// The lens and the self-calibration's progress are the host's records.
using ::_Camera_;
using ::_QmSelfCailInfo;

/// A manual calibration's points: four marks in, then three results out.
inline constexpr int kCalibrationPoints = 7;

/// Keeps the paths that are not null and loads both INI files, or their defaults.
/// Returns -1, and changes nothing, when a path is longer than 255 characters; else 0.
int QmCalibrationInit(const char* calibration_ini, const char* settings_file,
                      const char* self_calibration_ini);
int QmCalibrationUnInit();

/// Calibrates, saves and installs; blocks for a second. Returns 0, or -1 with nothing changed.
///
/// `points` is null, to use the point given to `QmSetVanishPoint`, or `kCalibrationPoints` points
/// in source pixels. The first four mark two lane lines and come back sorted by x; on success the
/// rest receive the lines' crossings of the bottom row and the vanishing point. Without `cam`, or
/// without a pixel pitch in it, the focal length comes from the calibration INI.
int QmCalibrationProcess(_QM_POINT* points, const _Calibration_* cal, const _Camera_* cam,
                         bool automatic);

/// Whether a calibration can succeed, as far as can be known before it runs: the installation,
/// the focal length (the calibration INI's without a pixel pitch in `cam`) and, without marks, the
/// vanishing point given to `QmSetVanishPoint`. Marks without a usable crossing, or a failed save,
/// show only once it runs. For the caller that pauses the forward channel around a calibration.
[[nodiscard]] bool CanCalibrate(const _Calibration_& cal, const _Camera_* cam, bool with_marks);

/// Stores the vanishing point (source pixels) for calibrations without marks; -1 when it is null
/// or outside x 320..960, y 10..700.
int QmSetVanishPoint(const _QM_POINT* point);

/// The kind of the last calibration: 0 none, 1 by installation values or marks, 2 automatic.
int QmGetSelfCailInfoStatus();

/// Saves `settings` as the settings file, then syncs and pauses a second for the flash to settle;
/// a save that fails answers at once. Returns the save's result: 0, or else the file is as it was.
int SaveSettingsFile(const _QM_SETTINGS& settings);

/// The self-learning writer in its steps, so that its caller can keep the forward worker out of
/// the live settings while they are copied and while they are replaced, and not while the file is
/// written and the flash settles: the live settings marked as self-calibrated, logged with `info`
/// (nothing when `info` is null or the module is not initialised), their save, their installation.
[[nodiscard]] std::optional<_QM_SETTINGS> LearntSettings(const _QmSelfCailInfo* info)
    ADAS_REQUIRES(g_forward_state_mutex);
void InstallLearntSettings(const _QM_SETTINGS& settings) ADAS_REQUIRES(g_forward_state_mutex);

/// The three steps, the copy and the installation each under the forward state's lock, the save
/// outside it. Blocks for a second once the file is saved. Returns 0, or -1 when `info` is null,
/// the module is not initialised or the file cannot be saved.
inline int SaveLearntSettings(const _QmSelfCailInfo* info) ADAS_EXCLUDES(g_forward_state_mutex) {
  std::optional<_QM_SETTINGS> learnt;
  {
    const MutexLock between_frames(g_forward_state_mutex);
    learnt = LearntSettings(info);
  }
  if (!learnt || SaveSettingsFile(*learnt) != 0) return -1;
  const MutexLock between_frames(g_forward_state_mutex);
  InstallLearntSettings(*learnt);
  return 0;
}

// Offered to the host with C linkage; declared in "adas/forward_calibration.h".
extern "C" {
ADAS_API _Camera_* QmGetCameraIntrisicParam(_Camera_* cam);
ADAS_API int QmBsdCalibrationProcess(const _QM_POINT* points, _QM_FLOAT_POINT* result);
ADAS_API void GetSelfCailInfo(_QmSelfCailInfo* out);
ADAS_API int SetSelfCailInfo(const _QmSelfCailInfo* info);
}

}  // namespace qm::lane
