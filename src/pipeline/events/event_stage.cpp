/*
 * Runs the decision that belongs to the channel's type on each valid frame and puts the result
 * into the frame and its header. Initialising stores the type, which later selects what is
 * configured, judged and released, so it must come first. The forward channel relies on the
 * forward module's own state, while the other decisions are members of this object. Parameters are
 * read anew for each frame, but voting windows change only on a restart.
 */
#include "src/pipeline/events/event_stage.h"

#include "src/common/print.h"
#include "src/forward/warn/warn_config.h"
#include "src/forward/warn/warn_decisions.h"
#include "src/pipeline/channel_table.h"
#include "src/pipeline/events/areas.h"

namespace qm::pipeline {
namespace {

void DecideForward(out_info* frame) {
  // The detection runs first and the getters then fetch its results. The crosswalk and shield
  // steps change the fetched event, so they come after QmGetWarnEventInfo.
  forward::QmWarnEventDetect(&frame->tCanInfo, frame, &frame->tRoadInfo);
  forward::QmGetWarnConf(&frame->tWarnConf);
  forward::QmGetWarnEventInfo(&frame->tWarnEvent);
  forward::QmGetWarnOutput(&frame->tWarnOutput);
  QmCrossWalkPerson(frame);
  if (frame->nCameraShield == 1) Raise(frame, kWarnCameraShield);
}

}  // namespace

void QmCrossWalkPerson(out_info* frame) {
  constexpr float kWalkingPaceKmh = 5;
  constexpr int16_t kPersonType = 0;
  const int index = forward::qmFindCrossWalkAllObj(frame);
  // Written as a negated comparison so that a speed that is not a number also ends here; exactly 5
  // km/h does too.
  if (!(frame->tCanInfo.fVelocity > kWalkingPaceKmh) || index < 0) return;

  const _AD_OBJECT_DETECT& mark = frame->tObject[index];
  const float left = mark.nLeft, top = mark.nTop, right = mark.nRight, bottom = mark.nBottom;
  const _QM_FLOAT_POINT crosswalk[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  for (int i = 0; i < frame->nObjectNum; ++i) {
    const _AD_OBJECT_DETECT& object = frame->tObject[i];
    if (object.nType == kPersonType && QuadrilateralContains(crosswalk, FootPoint(object))) {
      // The person warning replaces the plain crosswalk warning instead of joining it, and the
      // first person found is enough.
      frame->tWarnEvent.nEventFlags &= ~kWarnCrosswalk;
      Raise(frame, kWarnCrosswalkPerson);
      return;
    }
  }
}

void QmEventWarnProcess::QmEventWarnProcessInit(_DATA_CHANNEL_TYPE_ type) {
  m_nChannelType = type;
  driver_ = {};
  cabin_ = {};
  driver_belt_ = {};
  water_ = {};
  overboard_.Reset();
  // Reads m_nChannelType and configures the decisions just emptied, so it must follow both steps.
  QmEventWarnProcessReInit();

  if (type == DATA_CHANNEL_TYPE_ADAS) {
    forward::QmResetWarnState();
    forward::QmWarnInit();
  } else if (IsBlindSpot(type)) {
    blind_spot_.QmSetBsdWarnRegionConfPathName("right_img_point.ini", "right_muck_para.ini", type);
  }
}

void QmEventWarnProcess::QmEventWarnProcessUnInit() {
  if (m_nChannelType == DATA_CHANNEL_TYPE_ADAS) {
    QM_PRINT("enter QmWarnUnInit\n");
    forward::QmWarnUnInit();
  }
  driver_ = {};
  blind_spot_.QmSetBsdWarnAreaPointsClear();
}

// Restarts the votes of these three channel types only; for others it does nothing. What the
// driver's eyes have taught is kept, unlike in QmEventWarnProcessInit, which replaces the whole
// driver decision.
void QmEventWarnProcess::QmEventWarnProcessReInit() {
  if (m_nChannelType == DATA_CHANNEL_TYPE_DSM) driver_.Configure(QmGetEventWarnParam());
  if (m_nChannelType == DATA_CHANNEL_TYPE_BELT) cabin_.Configure(QmGetEventWarnParam());
  if (m_nChannelType == DATA_CHANNEL_TYPE_CARGO) cargo_.Configure();
}

void QmEventWarnProcess::QmGetEventWarnResult(_DataFrameInfo* header) {
  out_info* frame = header->pDetectData;
  // An invalid frame leaves the header's event type untouched and feeds no vote.
  if (frame->bValid != 1) return;
  // One copy serves the whole frame, so a change made meanwhile takes effect with the next one.
  const _QmEventWarnParamConfig params = QmGetEventWarnParam();
  QmGetCanInfo(&frame->tCanInfo);

  if (IsBlindSpot(m_nChannelType)) {
    blind_spot_.QmBsdWarnEventDetect(m_nChannelType, params, frame);
    header->nEventType = frame->tWarnEvent.nEventFlags;
    if (frame->nCameraShield == 1) Raise(frame, kWarnCameraShield);
    return;
  }
  switch (m_nChannelType) {
    case DATA_CHANNEL_TYPE_ADAS:
      DecideForward(frame);
      break;
    case DATA_CHANNEL_TYPE_DSM:
      driver_.QmGetDmsOutput(params, frame);
      break;
    case DATA_CHANNEL_TYPE_BELT:
      cabin_.QmGetBeltOutput(frame);
      break;
    case DATA_CHANNEL_TYPE_DSM_BELT:
      driver_belt_.QmGetDmsBeltOutput(params, frame);
      break;
    case DATA_CHANNEL_TYPE_OVERBOARD:
      overboard_.QmGetOverBoardOutput(params, frame);
      break;
    case DATA_CHANNEL_TYPE_WATER:
      water_.QmGetWaterOutput(frame);
      break;
    case DATA_CHANNEL_TYPE_CARGO:
      cargo_.QmGetCargoOutput(frame);
      // Cargo reports a status instead of event flags, and returns here so that the common
      // assignment below does not overwrite it.
      header->nEventType = frame->nCargoStatus;
      return;
    default:
      return;
  }
  header->nEventType = frame->tWarnEvent.nEventFlags;
}

}  // namespace qm::pipeline
