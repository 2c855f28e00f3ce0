#include "src/forward/warn/warn_decisions.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "src/common/forward_state.h"
#include "src/forward/core/box.h"
#include "src/forward/core/object_class.h"
#include "src/forward/warn/departure_latch.h"
#include "src/forward/warn/lane_departure.h"
#include "src/forward/warn/warn_config.h"
#include "src/forward/warn/warning_times.h"

namespace qm::forward {
namespace {

struct WarnState {
  _WARN_EVENT_INFO_ event;
  _QmWarnInfo_ output;
  DepartureDetector departure;
  DepartureLatch latch;
  uint32_t pending_touch = 0;  ///< A touch that came below the lane warning's speed.
  CollisionTimer collision;
  HeadwayTimer headway;
} state;

/// What one frame is judged by. The configuration is copied, so it cannot change half way.
struct Inputs {
  const _QM_CAN_INFO_512& can;
  const __QM_ROAD_INFO& road;
  _QM_WARN_PARA_INI config;
  _QM_SETTINGS settings;
};

template <typename Predicate>
int FindObject(const out_info* frame, Predicate wanted) {
  if (frame == nullptr) return -1;
  for (int i = 0; i < std::min(frame->nObjectNum, kMaxListObjects); ++i) {
    if (wanted(frame->tObject[i])) return i;
  }
  return -1;
}

template <typename Record>
int CopyRecord(const Record* from, Record* to) {
  if (from == nullptr || to == nullptr) return -1;
  *to = *from;
  return 0;
}

/// Times are reported, and compared, in steps of 100 ms.
int32_t Rounded(int32_t time_ms) {
  return static_cast<int32_t>((int64_t{time_ms} + 50) / 100 * 100);
}

void Raise(WarnFlag flag) {
  constexpr int32_t kUrgentLevel = 3;
  state.event.nEventFlags |= flag;
  state.event.nWarnLevel = kUrgentLevel;
}

void BeginFrame(uint32_t frame_index) {
  state.output = {};
  state.output.bValid = state.output.bLdwRun = 1;
  state.event = {};
  state.event.nFrameIndex = static_cast<int32_t>(frame_index);
  state.event.nTargetIndex = -1;
  state.event.nFcwTtc = state.event.nPcwTtc = state.event.nHmwHeadway = kNoWarningTimeMs;
}

/// Whether the vehicle is still at the line of `touch`: touching it or over it.
bool StaysAtLine(uint32_t touch, const Inputs& in) {
  const QmDriveStatus status = QmGetLeftAndRightLaneStatus(in.settings, in.road);
  if ((touch & kWarnLdwLeft) != 0) return status == QM_TOUCHING_LEFT || status == QM_OVER_LEFT;
  return status == QM_TOUCHING_RIGHT || status == QM_OVER_RIGHT;
}

/// The touch to warn of in this frame. The lane detector tells a touch once, on the frame that it
/// begins; one that comes below the warning's speed waits while the vehicle stays at that line, and
/// is warned of once the speed is reached, so that a moment of low speed, or a fault of the speed
/// signal, does not lose the departure. Once the vehicle leaves the line the touch is over.
uint32_t DueTouch(uint32_t touch, bool speed_ok, const Inputs& in) {
  if (touch != 0) {
    state.pending_touch = touch;
  } else if (state.pending_touch != 0 && !StaysAtLine(state.pending_touch, in)) {
    state.pending_touch = 0;
  }
  if (!speed_ok) return 0;
  return std::exchange(state.pending_touch, 0);
}

/// The wheels' distances to the lines are reported whether or not the warning is on.
void DecideLaneDeparture(const Inputs& in, uint32_t frame_index, int64_t time_ms) {
  const bool on = in.config.bLdwOn == 1;
  const uint32_t touch =
      on ? state.departure.QmMainProcessLDWFunction(in.settings, in.road, time_ms) : 0;
  const LineGaps gaps = GapsToLines(in.settings, in.road);
  state.event.fLeftWheelDist = gaps.left;
  state.event.fRightWheelDist = gaps.right;
  // A hold goes on ageing while the warning is off, so that it ends when it would have.
  const bool bLdwSpeedOk = in.can.fVelocity >= in.config.fLdwVel;
  const DepartureLatch::Warning warning =
      state.latch.Update(DueTouch(touch, bLdwSpeedOk, in), in.can, in.road, frame_index);
  if (!on || !bLdwSpeedOk) return;
  state.output.bLaneFound[0] = state.output.bLaneFound[1] =
      in.road.line[kMainLeft].nLineId != kLineAbsent ||
      in.road.line[kMainRight].nLineId != kLineAbsent;
  state.output.nLdwSide = warning.side;
  state.event.bSolidLine = warning.solid_line;
  if (warning.side == kDepartureLeft) state.event.nEventFlags |= kWarnLdwLeft;
  if (warning.side == kDepartureRight) state.event.nEventFlags |= kWarnLdwRight;
}

void MeasureTarget(const Inputs& in, _AD_OBJECT_DETECT& target, int64_t time_ms) {
  _WARN_EVENT_INFO_& event = state.event;
  event.nTargetType = target.nType;
  event.fTargetDistance = target.fDistance;
  event.fTargetRelSpeed = target.fRelSpeed;
  if (target.nType == kPersonTrack && in.config.bPcwOn == 1) {
    event.nPcwTtc = Rounded(QmPcw(target, in.can.fVelocity, in.settings));
  }
  if (target.nType == kVehicleTrack && in.config.bHmwOn == 1) {
    event.nHmwHeadway = Rounded(state.headway.QmHmw(target, in.can.fVelocity, time_ms));
  }
  if (target.nType == kVehicleTrack && in.config.bFcwOn == 1) {
    event.nFcwTtc = Rounded(state.collision.QmFcw(target, QmGetFcwSensitivity()));
  }
}

bool HeadwayWithin(int32_t limit_ms) {
  return state.event.nHmwHeadway > 0 && state.event.nHmwHeadway <= limit_ms;
}

void DecidePedestrian(const Inputs& in, const _AD_OBJECT_DETECT* target) {
  if (in.config.bPcwOn != 1) return;
  state.output.bPcwOnOut = 1;
  if (target == nullptr || !Within(in.can.fVelocity, in.config.fPcwVelLow, in.config.fPcwVelHigh)) {
    return;
  }
  state.event.bPcwDone = 1;
  if (target->nType != kPersonTrack) return;
  state.output.bPcwInBand = 1;
  if (state.event.nPcwTtc > 0 && state.event.nPcwTtc < in.config.nPcwTime) Raise(kWarnPcw);
}

void DecideHeadway(const Inputs& in, const _AD_OBJECT_DETECT* target) {
  if (in.config.bHmwOn != 1) return;
  state.output.bHmwOnOut = 1;
  if (!(in.can.fVelocity >= in.config.fHmwVel)) return;
  state.event.bHmwDone = 1;
  if (target != nullptr && target->nType == kVehicleTrack && HeadwayWithin(in.config.nHmwTime)) {
    Raise(kWarnHmw);
  }
}

/// In town the relative speed is too small to measure well, so the time gap decides instead.
void DecideCollision(const Inputs& in, const _AD_OBJECT_DETECT* target) {
  if (in.config.bFcwOn != 1) return;
  state.output.bFcwOnOut = 1;
  if (target == nullptr) return;
  state.event.bFcwDone = 1;
  if (target->nType != kVehicleTrack) return;
  state.output.nFcwCarTarget = 1;
  if (in.can.fVelocity >= in.config.fFcwVel) {
    if (state.event.nFcwTtc <= in.config.nFcwHighTime) Raise(kWarnFcw);
  } else if (HeadwayWithin(in.config.nUFcwTime)) {
    Raise(kWarnUfcw);
  }
}

void DecideCrosswalk(const Inputs& in, const out_info& frame) {
  constexpr float kWarnWithinM = 50;
  const int index = qmFindCrossWalkAllObj(&frame);
  if (index < 0 || in.config.bCrosssWalkOn != 1) return;
  const float distance_m = frame.tObject[index].fDistance;
  if (distance_m >= 0 && distance_m < kWarnWithinM) state.event.nEventFlags |= kWarnCrosswalk;
}

}  // namespace

int QmWarnEventDetect(const _QM_CAN_INFO_512* can, out_info* frame, const __QM_ROAD_INFO* road) {
  if (can == nullptr || frame == nullptr || road == nullptr || frame->bValid != 1) return -1;
  Inputs in = {*can, *road, {}, {}};
  QmGetWarnConf(&in.config);
  QmGetSettings(&in.settings);
  BeginFrame(frame->tOutInfo.nFrameIndex);
  DecideLaneDeparture(in, frame->tOutInfo.nFrameIndex, frame->tOutInfo.llTimeStamp);

  const int index = FindObject(frame, [](const auto& object) { return object.bMainTarget > 0; });
  _AD_OBJECT_DETECT* const target = index < 0 ? nullptr : &frame->tObject[index];
  state.event.nTargetIndex = index;
  if (target != nullptr) MeasureTarget(in, *target, frame->tOutInfo.llTimeStamp);
  DecidePedestrian(in, target);
  DecideHeadway(in, target);
  DecideCollision(in, target);
  DecideCrosswalk(in, *frame);
  return 0;
}

void QmResetWarnState() { state = {}; }

void QmForgetTargets() {
  state.collision = {};
  state.headway = {};
}

int QmGetWarnEventInfo(_WARN_EVENT_INFO_* event) { return CopyRecord(&state.event, event); }
int QmSetWarnEventInfo(const _WARN_EVENT_INFO_* event) { return CopyRecord(event, &state.event); }
int QmGetWarnOutput(_QmWarnInfo_* output) { return CopyRecord(&state.output, output); }
int QmSetWarnOutput(const _QmWarnInfo_* output) { return CopyRecord(output, &state.output); }

int QmGetStatusCouners() { return state.departure.QmGetStatusCouners(); }
const QmDriveStatus* QmGetVehicleStatusBuffer() {
  return state.departure.QmGetVehicleStatusBuffer();
}

int qmFindCrossWalkAllObj(const out_info* frame) {
  return FindObject(frame, [](const auto& object) { return object.nClass == kCrosswalk; });
}

int qmFindPersonObj(const out_info* frame) {
  return FindObject(frame, [](const auto& object) {
    return object.nType == kPersonTrack && std::fabs(object.fLateral) < 10 &&
           std::fabs(object.fDistance) < 10;
  });
}

}  // namespace qm::forward
