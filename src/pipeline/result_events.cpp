/*
 * Translates the warning flags and measurements of one processed frame into the host's result
 * record. FillEvents first maps the flags that do not depend on the channel type, then lets the
 * type choose one branch for what is its own. The order matters on the forward channel, where
 * FillForward reads and clears bits that the table has just set. Between frames it remembers
 * g_nfVelMainId, the last main target seen moving.
 */
#include "src/pipeline/result_events.h"

#include <cmath>

#include "src/common/print.h"
#include "src/pipeline/channel_table.h"
#include "src/pipeline/events/load_decisions.h"

namespace qm::pipeline {
namespace {

using Result = _ObjectTrackEventResult;

// One pair of the table below: a flag in nEventFlags and the bit that it sets in nEventType.
struct EventBit {
  WarnFlag stage;
  uint32_t result;
};

// The bits that mean the same on every channel.
constexpr EventBit kEventBits[] = {
    {kWarnLdwLeft, EVENT_LDW_LEFT},
    {kWarnLdwRight, EVENT_LDW_RIGHT},
    {kWarnHmw, EVENT_HMW},
    {kWarnFcw, EVENT_FCW},
    {kWarnUfcw, EVENT_UFCW},
    {kWarnPcw, EVENT_PCW},
    {kWarnCrosswalk, EVENT_CROSSWALK},
    {kWarnCrosswalkPerson, EVENT_CROSSWALK_PERSON},
    {kWarnCameraShield, EVENT_CAMERA_SHIELD},
    {kWarnSmoke, EVENT_SMOKE},
    {kWarnCall, EVENT_CALL},
    {kWarnYawn, EVENT_YAWN},
    {kWarnNoAlignment, EVENT_NO_ALIGNMENT},
    {kWarnIdentity, EVENT_ABNORMAL_IDENTITY},
    {kWarnAbsent, EVENT_ABSENT_DRIVER},
    {kWarnEyesMasked, EVENT_EYES_MASKED},
    {kWarnMouthMasked, EVENT_MOUTH_MASKED},
    {kWarnEyeClosing, EVENT_EYE_CLOSING},
    {kWarnHeadLeft, EVENT_SWINGING_LEFT},
    {kWarnHeadRight, EVENT_SWINGING_RIGHT},
    {kWarnHeadUp, EVENT_HEAD_UP},
    {kWarnHeadDown, EVENT_HEAD_DOWN},
    {kWarnSeatBelt, EVENT_SEAT_BELT},
    {kWarnHandsOff, EVENT_HANDS_OFF_WHEEL},
    {kWarnPhoneInHand, EVENT_PHONE},
};

// The highest of a field's bits wins; 0 for none.
int32_t ValueOf(CargoField field, uint32_t status) {
  // Value v is held by bit first_bit + v - 1, tried from the highest down. With first_bit 4 and
  // values 3, a status of 0x30 has bits 4 and 5 set: 3 fails on bit 6, 2 matches bit 5, and 2 is
  // returned.
  int32_t value = field.values;
  while (value > 0 && (status >> (field.first_bit + value - 1) & 1) == 0) --value;
  return value;
}

void FillCargo(uint32_t status, Result* result) {
  result->nCargoStatus = ValueOf(kCargoLoad, status);
  result->nCargoCloseStatus = ValueOf(kCargoClose, status);
  result->nCargoLiftStatus = ValueOf(kCargoLift, status);
  result->nCargoType = ValueOf(kCargoKind, status);
}

void FillDriver(const out_info& frame, Result* result) {
  result->fEyeRatio = frame.tWarnEvent.fEyeScore;
  result->fMouthRatio = frame.tWarnEvent.fYawnScore;
  result->fDsmValue2 = frame.fHeadPitch;
  result->fHeadDeflection = frame.fHeadYaw;
  result->nDsmFlags = frame.nDsmFlags;
}

void FillSolidLineChange(Result* result) {
  // Reads the departure bits already in the result, so it must run after the table loop; both
  // sides can be marked in one frame.
  if (result->nEventType & EVENT_LDW_LEFT) {
    result->leftLineType = 1;
    result->nEventType |= EVENT_ABNORMAL_SOLIDLINECHANGE;
    QM_DEBUG("EVT_LDW_LEFT==========EVENT_ABNORMAL_SOLIDLINECHANGE\n");
  }
  if (result->nEventType & EVENT_LDW_RIGHT) {
    result->rightLineType = 1;
    result->nEventType |= EVENT_ABNORMAL_SOLIDLINECHANGE;
    QM_DEBUG("EVENT_LDW_RIGHT==========EVENT_ABNORMAL_SOLIDLINECHANGE\n");
  }
}

}  // namespace

void EventTranslator::FillEvents(_DATA_CHANNEL_TYPE_ type, const out_info& frame, Result* result) {
  const _WARN_EVENT_INFO_& event = frame.tWarnEvent;
  for (const EventBit& bit : kEventBits) {
    if (event.nEventFlags & bit.stage) result->nEventType |= bit.result;
  }

  const bool in_area = (event.nEventFlags & kWarnInArea) != 0;
  if (type == DATA_CHANNEL_TYPE_ADAS) {
    FillForward(frame, result);
  } else if (type == DATA_CHANNEL_TYPE_DSM) {
    FillDriver(frame, result);
  } else if (type == DATA_CHANNEL_TYPE_CARGO) {
    FillCargo(frame.nCargoStatus, result);
  } else if (IsBlindSpot(type) && in_area) {
    result->nEventType |= EVENT_BSD_WARN;
    result->nMainObjectId = event.nTargetIndex;
    // Counts from 1 at the alarm level: nWarnLevel equal to kAlarmLevel gives 1, one above it
    // gives 2.
    result->nDangerLevel = event.nWarnLevel - kAlarmLevel + 1;
  } else if (type == DATA_CHANNEL_TYPE_OVERBOARD && in_area) {
    result->nEventType |= EVENT_OVERBOARD;
    result->nMainObjectId = event.nTargetIndex;
  } else if (type == DATA_CHANNEL_TYPE_WATER && in_area) {
    // Assigned, not added: the bits set by the table above are dropped here.
    result->nEventType = EVENT_ABNORMAL_INJECTNOWATER;
    QM_DEBUG("nEventType ==== EVENT_ABNORMAL_INJECTNOWATER\n");
  }
}

void EventTranslator::FillForward(const out_info& frame, Result* result) {
  constexpr float kMovingAboveMps = 2;
  const _WARN_EVENT_INFO_& event = frame.tWarnEvent;
  result->fLeftLineDist = event.fLeftWheelDist;
  result->fRightLineDist = event.fRightWheelDist;
  if (event.bSolidLine == 1) FillSolidLineChange(result);

  result->nMainObjectId = -1;
  // nTargetIndex is a place in tObject, not an id; outside 0 to nObjectNum - 1 the main id stays
  // -1.
  if (event.nTargetIndex >= 0 && event.nTargetIndex < frame.nObjectNum) {
    const _AD_OBJECT_DETECT& target = frame.tObject[event.nTargetIndex];
    result->nMainObjectId = target.nId;
    // Either direction counts. Target 7 seen at -3 is remembered and keeps EVENT_HMW when it later
    // drops to 0, until another main target takes its place; a new target 8 at 1 loses the bit
    // until it exceeds 2.
    if (std::abs(target.fRelSpeed) > kMovingAboveMps) g_nfVelMainId = target.nId;
    QM_DEBUG(
        "QmObjectEventWarn nDataChannel=%d,uFrameIndex=%d,fDist=%f,fVelo=%f,fTTC=%f,fXDist=%f,"
        "chTTCValid=%d,nHisLen=%d,EventType=%x\n",
        DATA_CHANNEL_ADAS, frame.tOutInfo.nFrameIndex, target.fDistance, target.fRelSpeed,
        target.fTtc, target.fLateral, target.nTtcStatus, target.nHistNum, event.nEventFlags);
  }
  // Something that has never moved against the vehicle may be dirt or the own bonnet.
  if (result->nMainObjectId != g_nfVelMainId) result->nEventType &= ~uint32_t{EVENT_HMW};
}

}  // namespace qm::pipeline
