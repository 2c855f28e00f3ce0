// Calibration of the forward camera: turns installation values and a vanishing point into the
// settings record, saves it as the settings file and installs it as the live settings.
//
// Everything runs on the caller's thread. The forward calibration's lock keeps one calibration or
// save at a time and guards this module's paths, INI values and self-calibration progress; the
// live settings are read and replaced under the forward state's lock, which these take themselves
// where they do not say that their caller holds it. Neither lock is held across the pause in which
// a saved file reaches the flash. Source pixels are 1280 x 720, working pixels 640 x 360.
#pragma once

#include <cstdint>

#include "adas/forward_calibration.h"
#include "adas/settings.h"
#include "src/common/forward_state.h"
#include "src/common/geometry_types.h"

namespace qm::lane {

/// The forward calibration's lock. Held by a calibration, a save of the learnt settings and the
/// vanishing point's setter for their work, by the forward channel's start and stop, and by the
/// entries of the self-calibration progress and the lens; never across a pause for the flash, so a
/// calibration, a stop or a frame waits only for a file to be written. A start or stop takes it
/// under the layer's own lock, and it is taken before the forward state's lock, never under it.
extern Mutex g_forward_calibration_mutex;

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
                      const char* self_calibration_ini) ADAS_REQUIRES(g_forward_calibration_mutex);
int QmCalibrationUnInit() ADAS_REQUIRES(g_forward_calibration_mutex);

/// Calibrates, saves and installs. Returns 0, or -1 with nothing changed. It does not pause for
/// the flash: when it has written a file, successfully or not, it sets `*written` (unless null),
/// and its caller lets the flash settle with `LetTheFlashSettle` once it has let go of the lock.
///
/// `points` is null, to use the point given to `QmSetVanishPoint`, or `kCalibrationPoints` points
/// in source pixels. The first four mark two lane lines and come back sorted by x; on success the
/// rest receive the lines' crossings of the bottom row and the vanishing point. Without `cam`, or
/// without a pixel pitch in it, the focal length comes from the calibration INI.
int QmCalibrationProcess(_QM_POINT* points, const _Calibration_* cal, const _Camera_* cam,
                         bool automatic, bool* written = nullptr)
    ADAS_REQUIRES(g_forward_calibration_mutex);

/// Syncs the file systems and pauses a second, so that the file just saved is on the flash when
/// the caller answers: the installer may switch the ignition off as soon as the answer arrives.
/// Call it holding neither lock.
void LetTheFlashSettle() ADAS_EXCLUDES(g_forward_calibration_mutex, g_forward_state_mutex);

/// Whether a calibration can succeed, as far as can be known before it runs: the installation,
/// the focal length (the calibration INI's without a pixel pitch in `cam`) and, without marks, the
/// vanishing point given to `QmSetVanishPoint`. Marks without a usable crossing, or a failed save,
/// show only once it runs. For the caller that pauses the forward channel around a calibration.
[[nodiscard]] bool CanCalibrate(const _Calibration_& cal, const _Camera_* cam, bool with_marks)
    ADAS_REQUIRES(g_forward_calibration_mutex);

/// Stores the vanishing point (source pixels) for calibrations without marks; -1 when it is null
/// or outside x 320..960, y 10..700.
int QmSetVanishPoint(const _QM_POINT* point) ADAS_REQUIRES(g_forward_calibration_mutex);

/// The kind of the last calibration: 0 none, 1 by installation values or marks, 2 automatic.
int QmGetSelfCailInfoStatus();

/// The self-learning writer: saves the live settings, marked as self-calibrated, as the settings
/// file and installs them; then, holding no lock, lets the flash settle, so it returns a second
/// later. The settings are copied and replaced between two frames, under the forward state's
/// lock, and the file is written outside it; a calibration or another save waits for this one's
/// work but not for its pause. `info` is only logged. Returns 0, or -1 at once when `info` is
/// null, the module is not initialised or the file cannot be saved.
int SaveLearntSettings(const _QmSelfCailInfo* info)
    ADAS_EXCLUDES(g_forward_calibration_mutex, g_forward_state_mutex);

// Offered to the host with C linkage; declared in "adas/forward_calibration.h".
extern "C" {
ADAS_API _Camera_* QmGetCameraIntrisicParam(_Camera_* cam);
ADAS_API int QmBsdCalibrationProcess(const _QM_POINT* points, _QM_FLOAT_POINT* result);
ADAS_API void GetSelfCailInfo(_QmSelfCailInfo* out);
ADAS_API int SetSelfCailInfo(const _QmSelfCailInfo* info);
}

}  // namespace qm::lane
