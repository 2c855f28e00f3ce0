// The switches, times and thresholds of all warnings: one process-wide store, usable from any
// thread.
#pragma once

#include <cstdint>
#include <functional>

#include "adas/layer_types.h"

namespace qm {

/// Durations in the store are frame counts at this nominal rate, whatever the camera's own.
inline constexpr int kNominalFramesPerSecond = 25;

/// The naturally aligned form of the host's packed `_EventWarnParamConfig`.
struct _QmEventWarnParamConfig {
  uint8_t bStartWarn[EVENT_TYPE_COUNT];
  int32_t nAbnormalWarnFrameCount[EVENT_TYPE_COUNT];  ///< Evidence needed before a warning.
  int32_t nNormalWarnFrameCount[EVENT_TYPE_COUNT];    ///< Absence needed before it is over.
  int32_t nWarnIntervalFrameCount[EVENT_TYPE_COUNT];
  float fAbnormalWarnScoreThreshold[EVENT_TYPE_COUNT];  ///< A score, or degrees for head poses.
  float fNormalWarnScoreThreshold[EVENT_TYPE_COUNT];
  int32_t nHmwTime;  ///< This and the next three: ms.
  int32_t nPcwTime;
  int32_t nUFcwTime;
  int32_t nFcwHighTime;
  float fHmwVel;  ///< All speeds: km/h.
  float fFcwVel;
  float fLdwVel;
  float fPcwLowVel;
  float fPcwHighVel;
  float fBsdFirstVel;
  float fBsdSecondVel;
  float fBsdThirdVel;
  int32_t nLdwDistance;  ///< cm
  float fDsmVel;
  int32_t bBsdFreeSpaceLimit;
};
static_assert(sizeof(_QmEventWarnParamConfig) == 608);

/// The limits of the settings that the host gives, so that none that fits its field can switch a
/// warning off or make it fire at once. Frame counts are at kNominalFramesPerSecond.
struct EventWarnLimits {
  /// Evidence and absence: at least a frame, at most the 255 s of the longest 8-bit detection time
  /// that the service sends; the driver's absence up to its 16-bit 65,535 s.
  static constexpr int32_t kFewestFrames = 1;
  static constexpr int32_t kMostFrames = 255 * kNominalFramesPerSecond;
  static constexpr int32_t kMostAbsentDriverFrames = 65535 * kNominalFramesPerSecond;
  /// Between two warnings: a frame up to the service's longest interval, 65,535 s.
  static constexpr int32_t kMostIntervalFrames = 65535 * kNominalFramesPerSecond;
  /// The time, ms, that the forward warnings give a target that is no danger.
  static constexpr int32_t kNoWarningMs = 10000;
  /// Warning times of the forward camera, ms. Below half a second a warning comes too late to be
  /// one. The longest stays below kNoWarningMs: a time that reached it would take every target
  /// for a danger, or none, and would warn later than a shorter one.
  static constexpr int32_t kShortestWarningMs = 500;
  static constexpr int32_t kLongestWarningMs = kNoWarningMs - 100;
  static constexpr int32_t kLongestPedestrianMs = kLongestWarningMs;
  /// The shift of the lane-departure line, cm: the service's distance codes.
  static constexpr int32_t kLdwDistanceCm = 20;
};

/// Brings a record within EventWarnLimits: a switch that is not 0 becomes 1, a number beyond its
/// limits the nearest limit, a speed from which a warning comes one that the layer takes
/// (`ClampedSpeedKmh`), and a float that is no finite number the value of `before`, the record
/// that was worked with until now. So does a pedestrian speed window that no speed falls in.
void ClampEventWarnParam(const _QmEventWarnParamConfig& before, _QmEventWarnParamConfig& params);

/// The store holds the record as its writers gave it, which the host reads back unchanged, and the
/// record that the warnings work with: the same within EventWarnLimits.

/// A consistent copy of the record that the warnings work with.
[[nodiscard]] _QmEventWarnParamConfig QmGetEventWarnParam();
/// A consistent copy of the record as it was given.
[[nodiscard]] _QmEventWarnParamConfig QmGetGivenEventWarnParam();

/// Changes the record as given, and nothing else, without losing another thread's change; the
/// working record follows. `then` gets the new working record while the store is still locked:
/// the pipeline's `QmSetEventWarnParam` tells the forward warning module so.
void UpdateEventWarnParam(
    const std::function<void(_QmEventWarnParamConfig&)>& change,
    const std::function<void(const _QmEventWarnParamConfig&)>& then = nullptr);

}  // namespace qm
