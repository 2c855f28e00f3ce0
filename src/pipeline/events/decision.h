// What all event decisions share.
#pragma once

#include <cstdint>

#include "src/common/detect_data.h"
#include "src/common/event_params.h"

namespace qm::pipeline {

/// States of the two-state vote machines.
enum : int { kNormal = 0, kAbnormal = 1 };

/// The level of every event but the outer blind-spot areas.
inline constexpr int32_t kAlarmLevel = 3;

/// Starts the frame's decision: no event so far.
inline void ClearEvents(out_info* frame) {
  frame->tWarnEvent.nEventFlags = 0;
  frame->tWarnEvent.nWarnLevel = 0;
  frame->tWarnEvent.nFrameIndex = static_cast<int32_t>(frame->tOutInfo.nFrameIndex);
}

inline void Raise(out_info* frame, WarnFlag event) {
  frame->tWarnEvent.nEventFlags |= event;
  frame->tWarnEvent.nWarnLevel = kAlarmLevel;
  frame->tWarnEvent.nFrameIndex = static_cast<int32_t>(frame->tOutInfo.nFrameIndex);
}

/// The score in one of the fixed detection slots.
inline float ScoreOf(const out_info& frame, int slot) {
  return frame.tOutInfo.mDetectArrObj[slot].fWeight;
}

/// How long an event's cause must last.
inline float AbnormalSeconds(const _QmEventWarnParamConfig& params, QmEventIndex event) {
  return static_cast<float>(params.nAbnormalWarnFrameCount[event]) / kNominalFramesPerSecond;
}
/// How long an event's cause must be gone before its warning ends.
inline float NormalSeconds(const _QmEventWarnParamConfig& params, QmEventIndex event) {
  return static_cast<float>(params.nNormalWarnFrameCount[event]) / kNominalFramesPerSecond;
}

}  // namespace qm::pipeline
