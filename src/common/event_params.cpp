/*
 * Keeps the warning settings twice, as they were given and as the warnings may use them. A change
 * is applied to the given record; a copy of it is then clamped, with the previous working record
 * as the fallback, and becomes the new working record. All of this happens in one locked step, so
 * a reader gets a record from before or after a change, never a mixture.
 */
#include "src/common/event_params.h"

#include <algorithm>
#include <cmath>

#include "src/common/guarded.h"
#include "src/common/vehicle_signals.h"

namespace qm {
namespace {

using Limits = EventWarnLimits;

// The two records change together, under the one lock of the Guarded.
struct EventWarnStore {
  _QmEventWarnParamConfig given;    // As the writers left it; the host reads it back.
  _QmEventWarnParamConfig working;  // Within EventWarnLimits; the warnings read it.
};

Guarded<EventWarnStore> g_tEventWarnParamConfig;

// std::clamp does not stop a NaN, since its comparisons are all false, so floats pass through here
// first.
float FiniteOr(float value, float before) { return std::isfinite(value) ? value : before; }

float ClampedSpeed(float kmh, float before_kmh) {
  return ClampedSpeedKmh(FiniteOr(kmh, before_kmh));
}

int32_t ClampedWarningMs(int32_t time_ms, int32_t longest_ms) {
  // With a longest time of 9900 ms, 200 becomes 500 and 12000 becomes 9900.
  return std::clamp(time_ms, Limits::kShortestWarningMs, longest_ms);
}

}  // namespace

void ClampEventWarnParam(const _QmEventWarnParamConfig& before, _QmEventWarnParamConfig& params) {
  for (int event = 0; event < EVENT_TYPE_COUNT; ++event) {
    // 65535 s at 25 frames per second is 1,638,375 frames for the absent driver; the other events
    // end at 255 s, or 6375 frames.
    const int32_t most =
        event == ABSENT_DRIVER_TYPE ? Limits::kMostAbsentDriverFrames : Limits::kMostFrames;
    params.bStartWarn[event] = params.bStartWarn[event] != 0 ? 1 : 0;
    int32_t& evidence = params.nAbnormalWarnFrameCount[event];
    int32_t& absence = params.nNormalWarnFrameCount[event];
    int32_t& interval = params.nWarnIntervalFrameCount[event];
    evidence = std::clamp(evidence, Limits::kFewestFrames, most);
    absence = std::clamp(absence, Limits::kFewestFrames, most);
    interval = std::clamp(interval, Limits::kFewestFrames, Limits::kMostIntervalFrames);
    params.fAbnormalWarnScoreThreshold[event] = FiniteOr(params.fAbnormalWarnScoreThreshold[event],
                                                         before.fAbnormalWarnScoreThreshold[event]);
    params.fNormalWarnScoreThreshold[event] =
        FiniteOr(params.fNormalWarnScoreThreshold[event], before.fNormalWarnScoreThreshold[event]);
  }
  params.nHmwTime = ClampedWarningMs(params.nHmwTime, Limits::kLongestWarningMs);
  params.nPcwTime = ClampedWarningMs(params.nPcwTime, Limits::kLongestPedestrianMs);
  params.nUFcwTime = ClampedWarningMs(params.nUFcwTime, Limits::kLongestWarningMs);
  params.nFcwHighTime = ClampedWarningMs(params.nFcwHighTime, Limits::kLongestWarningMs);
  // A speed takes part only if it is in this list, so a new speed field has to be added here.
  for (float _QmEventWarnParamConfig::*speed :
       {&_QmEventWarnParamConfig::fHmwVel, &_QmEventWarnParamConfig::fFcwVel,
        &_QmEventWarnParamConfig::fLdwVel, &_QmEventWarnParamConfig::fPcwLowVel,
        &_QmEventWarnParamConfig::fPcwHighVel, &_QmEventWarnParamConfig::fBsdFirstVel,
        &_QmEventWarnParamConfig::fBsdSecondVel, &_QmEventWarnParamConfig::fBsdThirdVel,
        &_QmEventWarnParamConfig::fDsmVel}) {
    params.*speed = ClampedSpeed(params.*speed, before.*speed);
  }
  // No speed falls in a pedestrian window that ends at 0 or below its start; the window worked
  // with until now stays.
  if (params.fPcwHighVel <= 0 || params.fPcwHighVel < params.fPcwLowVel) {
    // Both ends go back together: a new start with the old end could again make an empty window.
    // This runs after the loop above, so it compares speeds that are already finite and clamped.
    params.fPcwLowVel = before.fPcwLowVel;
    params.fPcwHighVel = before.fPcwHighVel;
  }
  params.nLdwDistance =
      std::clamp(params.nLdwDistance, -Limits::kLdwDistanceCm, Limits::kLdwDistanceCm);
}

_QmEventWarnParamConfig QmGetEventWarnParam() {
  // The lambda returns by value, so the copy is made while the lock is held.
  return g_tEventWarnParamConfig.Update([](const EventWarnStore& store) { return store.working; });
}

_QmEventWarnParamConfig QmGetGivenEventWarnParam() {
  return g_tEventWarnParamConfig.Update([](const EventWarnStore& store) { return store.given; });
}

void UpdateEventWarnParam(const std::function<void(_QmEventWarnParamConfig&)>& change,
                          const std::function<void(const _QmEventWarnParamConfig&)>& then) {
  g_tEventWarnParamConfig.Update([&](EventWarnStore& store) {
    // Both callbacks run under the store's lock, which is not recursive: neither may call a
    // function of this store. Clamping a copy keeps the given value readable: an nHmwTime of 200
    // stays 200 here and is 500 in the working record.
    change(store.given);
    _QmEventWarnParamConfig working = store.given;
    // store.working still holds the previous values here, all zero before the first change.
    ClampEventWarnParam(store.working, working);
    store.working = working;
    if (then) then(store.working);
  });
}

}  // namespace qm
