/* The forward camera's lens and the state of its automatic calibration, for a host that keeps a
 * learnt vanishing point across restarts: it reads the state with GetSelfCailInfo, stores it, and
 * hands it back with SetSelfCailInfo after the next start of the forward channel.
 *
 * The calibration is set up when the forward channel starts. Any thread may call these, a callback
 * too. Each runs under the forward calibration's lock, which a calibration of the forward camera,
 * a save of the learnt settings and a start or stop of the forward channel hold while they work
 * (writing a file, loading the INI files), and which none of them holds across its pause for the
 * flash: so a record is never read or set half-way through a start's reload, and nobody waits for
 * another's pause. Each start loads the state anew (the start values 1, 0, 0, 0, 0 when there is no
 * self-calibration INI file), which is why a host hands it back after the start. */
#pragma once

#include <stdint.h>

#include "adas/export.h"
#include "adas/geometry.h"

/* The lens and the sensor of the forward camera. */
typedef struct _Camera_ {
  float Intrisic[9]; /* camera matrix, row-major, 1280 x 720 pixels */
  float CameraFocus; /* focal length, mm */
  float CameraDx;    /* pixel pitch, mm */
  uint8_t reserved[84];
} _Camera_;
ADAS_ASSERT_SIZE(_Camera_, 128);

/* Progress of the automatic learning of the vanishing point. */
typedef struct _QmSelfCailInfo {
  int32_t nStatus;           /* 0 to 2; 2 when finished */
  int32_t nFinishTimes;      /* 0 to 2000 */
  int32_t nVanishX;          /* 0 to 1280, pixels of the 1280 x 720 image */
  int32_t nVanishY;          /* 0 to 720 */
  int32_t nGesttingSaveFlag; /* 0 or 1 */
} _QmSelfCailInfo;
ADAS_ASSERT_SIZE(_QmSelfCailInfo, 20);

ADAS_BEGIN_C

/* Copies the camera of the calibration INI file, or its built-in defaults (so before the forward
 * channel's first start: fx = fy = 1823 and the principal point (640, 360), 5.47 mm, 0.003 mm),
 * into `cam` and returns `cam`; null gives null. */
ADAS_API _Camera_* QmGetCameraIntrisicParam(_Camera_* cam);

/* Blind-spot cameras are not calibrated here: always -1, and nothing is read or written. */
ADAS_API int QmBsdCalibrationProcess(const _QM_POINT* points, _QM_FLOAT_POINT* result);

/* The state last set, or loaded from the self-calibration INI file; nothing for a null `out`. */
ADAS_API void GetSelfCailInfo(_QmSelfCailInfo* out);

/* Keeps `info`, and writes it to the self-calibration INI file if that was there at the start.
 * Returns 1, keeping nothing, for a null record or a field out of its range; else 0. */
ADAS_API int SetSelfCailInfo(const _QmSelfCailInfo* info);

/* Saves the live forward settings, marked as calibrated automatically, as the settings file, and
 * installs the saved copy at once. `info` is only logged. Returns after about a second, once the
 * file is synced and the flash has settled, or at once when the file cannot be written. Only while
 * the file is written do a calibration of the forward camera, another save, QmSetVanishPoint, the
 * entries above and a start or stop of the forward channel wait for it; during the second that
 * follows no lock is held, so those go on, as do the forward channel's frames and every other
 * entry, and saves back to back never keep them out. A callback of the forward channel may call it
 * too, but holds that channel up for the second: of the frames offered meanwhile, one waits in its
 * input ring and the others are dropped. Returns 0, or -1 when `info` is null, the forward channel
 * has not started or the file cannot be written. */
ADAS_API int QmProcessGenGSettingsBuf(const _QmSelfCailInfo* info);

ADAS_END_C
