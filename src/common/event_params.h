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

/// A consistent copy of the store, which the host may replace at any moment.
[[nodiscard]] _QmEventWarnParamConfig QmGetEventWarnParam();

/// Changes the store and nothing else, without losing another thread's change. The pipeline's
/// `QmSetEventWarnParam` also tells the forward warning module.
void UpdateEventWarnParam(const std::function<void(_QmEventWarnParamConfig&)>& change);

}  // namespace qm
