#pragma once

#include <cstdint>

#include "src/common/warn_config.h"

/// Configuration of the forward warnings, and the loading of the camera settings file.
/// Every function may be called from any thread; a frame sees either the old or the new values.
/// Unless stated otherwise the result is 0, or -1 for a null argument.
namespace qm::forward {

/// How readily the collision warning is raised.
enum FcwSensitivity : uint8_t {
  kFcwSteady = 0,      ///< Silent while the closing speed is falling off.
  kFcwNearBiased = 1,  ///< Warns early close up, and not for a slow approach from afar.
  kFcwEager = 2,       ///< Warns early close up, even on a target of doubtful course.
};

/// Loads the configuration from the warning INI, or the built-in values when there is none.
int QmWarnInit();
int QmWarnUnInit();

/// Takes the switches, speeds, times and the lane-departure distance from `config`.
int QmSetWarnConf(const _QM_WARN_PARA_INI* config);
int QmGetWarnConf(_QM_WARN_PARA_INI* config);

/// Stores a `FcwSensitivity` and returns it.
uint8_t QmSetFcwSensitivity(uint8_t mode);
uint8_t QmGetFcwSensitivity();

/// Names the settings file. A path of more than 255 characters is refused with -1.
int QmSetGSettingsPathName(const char* path);

/// Reads the settings file into the warning module's copy (`QmGetSettings`). A missing file leaves
/// that copy alone, a short one clears it; both give -1.
int QmLoadSettings();

/// The result of the last `QmLoadSettings` that found a file.
int QmGetLoadSettingResult();

/// 0 once a settings file with an implausible vanishing row has been loaded, else 1.
int GetVanishingPointStatus();

}  // namespace qm::forward
