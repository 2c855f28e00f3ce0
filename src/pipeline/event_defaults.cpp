/*
 * Fills the shared event parameters with each channel's starting values and passes the forward
 * ones on to the warning module. QmSetEventWarnInitParam picks the reset by channel: the ADAS
 * channel goes through QmSetEventWarnParam, which also updates the module, while the others change
 * only the store. The resets overwrite their own fields and clear nothing else, so channels
 * initialised one after another build up one common record.
 */
#include "src/pipeline/event_defaults.h"

#include "src/forward/warn/warn_config.h"
#include "src/pipeline/channel_table.h"

namespace qm::pipeline {
namespace {

using Params = _QmEventWarnParamConfig;

// One row of defaults. event is the index into the parameter arrays, so the order of the rows does
// not matter.
struct EventDefaults {
  QmEventIndex event;
  int32_t abnormal_frames;
  int32_t normal_frames;
  int32_t interval_frames;
  float abnormal_score;
  float normal_score;
};

// The first row gives smoking 50 abnormal frames, 1 normal frame, an interval of 25, and scores of
// 0.55 and 0.4. The swinging and head rows use scores from 10 to 25 where the others stay below 1,
// so thresholds cannot be compared across rows.
constexpr EventDefaults kDriverDefaults[] = {
    {SMOKE_TYPE, 50, 1, 25, 0.55f, 0.4f},
    {CALL_TYPE, 75, 1, 75, 0.55f, 0.4f},
    {YAWN_TYPE, 25, 125, 50, 0.4f, 0.7f},
    {NO_ALIGNMENT_TYPE, 50, 1, 50, 0.65f, 0.7f},
    {CAMERA_SHIELD_TYPE, 75, 1, 1, 0.95f, 0.7f},
    {ABNORMAL_IDENTITY_TYPE, 50, 1, 1, 0.75f, 0.55f},
    {ABSENT_DRIVER_TYPE, 100, 125, 125, 0.3f, 0.8f},
    {EYES_MASKED_TYPE, 50, 1, 1, 0.5f, 0.55f},
    {MOUTH_MASKED_TYPE, 25, 1, 25, 0.6f, 0.5f},
    {EYE_CLOSING_TYPE, 75, 1, 75, 0.95f, 0.135f},
    {SWINGING_LEFT_TYPE, 50, 125, 50, 25, 20},
    {SWINGING_RIGHT_TYPE, 50, 1, 50, 25, 20},
    {HEAD_UP_TYPE, 50, 25, 1, 23, 18},
    {HEAD_DOWN_TYPE, 50, 25, 1, 15, 10},
};
// Kept apart from the cabin table because the DSM reset needs its durations too.
constexpr EventDefaults kSeatBeltDefaults = {SEAT_BELT_TYPE, 750, 25, 1, 0.95f, 0.5f};
constexpr EventDefaults kCabinDefaults[] = {
    kSeatBeltDefaults,
    {HANDS_OFF_WHEEL_TYPE, 50, 25, 1, 0.8f, 0.6f},
    {PHONE_TYPE, 75, 25, 1, 0.8f, 0.6f},
};
constexpr EventDefaults kOverboardDefaults = {OVERBOARD_TYPE, 100, 25, 1, 0.5f, 0.55f};

// Leaves the switch and the thresholds alone, so durations can be prepared for an event that this
// channel does not turn on.
void SetDurations(const EventDefaults& defaults, Params& params) {
  params.nAbnormalWarnFrameCount[defaults.event] = defaults.abnormal_frames;
  params.nNormalWarnFrameCount[defaults.event] = defaults.normal_frames;
  params.nWarnIntervalFrameCount[defaults.event] = defaults.interval_frames;
}

void SwitchOn(const EventDefaults& defaults, Params& params) {
  params.bStartWarn[defaults.event] = 1;
  SetDurations(defaults, params);
  params.fAbnormalWarnScoreThreshold[defaults.event] = defaults.abnormal_score;
  params.fNormalWarnScoreThreshold[defaults.event] = defaults.normal_score;
}

// CAMERA_SHIELD_TYPE is only switched on here; its counts and thresholds come from the driver
// table when a DSM channel is reset.
void ResetForward(Params& params) {
  for (const QmEventIndex event : {LDW_LEFT_TYPE, LDW_RIGHT_TYPE, FCW_TYPE, PCW_TYPE, HMW_TYPE,
                                   CROSSWALK_TYPE, CAMERA_SHIELD_TYPE}) {
    params.bStartWarn[event] = 1;
  }
  // Only these two forward events get an interval; the other forward counts keep what the store
  // held.
  params.nWarnIntervalFrameCount[FCW_TYPE] = params.nWarnIntervalFrameCount[HMW_TYPE] = 125;
  params.nHmwTime = 1200;
  params.nPcwTime = 2000;
  params.nUFcwTime = 1500;
  params.nFcwHighTime = 2400;
  params.fHmwVel = 30;
  params.fFcwVel = 30;
  params.fLdwVel = 55;
  params.fPcwLowVel = 7;
  params.fPcwHighVel = 50;
  params.nLdwDistance = -5;
}

// Channels of a type not named here change nothing.
void ResetOthers(_DATA_CHANNEL_TYPE_ type, Params& params) {
  if (IsBlindSpot(type)) {
    params.bStartWarn[BSD_TYPE] = 1;
    params.fBsdFirstVel = params.fBsdSecondVel = params.fBsdThirdVel = 30;
    params.bBsdFreeSpaceLimit = 0;
  } else if (type == DATA_CHANNEL_TYPE_DSM) {
    for (const EventDefaults& defaults : kDriverDefaults) SwitchOn(defaults, params);
    // Seat belt gets its durations of 750, 25 and 1 but no switch: only the belt and DSM_BELT
    // channels set bStartWarn for it.
    SetDurations(kSeatBeltDefaults, params);
    params.fDsmVel = 5;
  } else if (type == DATA_CHANNEL_TYPE_BELT || type == DATA_CHANNEL_TYPE_DSM_BELT) {
    for (const EventDefaults& defaults : kCabinDefaults) SwitchOn(defaults, params);
  } else if (type == DATA_CHANNEL_TYPE_OVERBOARD) {
    SwitchOn(kOverboardDefaults, params);
  }
}

void TellWarningModule(const Params& params) {
  // Zeroed first, so a field not assigned below reaches the module as 0 and not as a stray value.
  _QM_WARN_PARA_INI config{};
  config.bLdwOn = params.bStartWarn[LDW_LEFT_TYPE];
  config.bFcwOn = params.bStartWarn[FCW_TYPE];
  config.bPcwOn = params.bStartWarn[PCW_TYPE];
  config.bHmwOn = params.bStartWarn[HMW_TYPE];
  config.bCrosssWalkOn = params.bStartWarn[CROSSWALK_TYPE];
  config.fLdwVel = params.fLdwVel;
  config.fFcwVel = params.fFcwVel;
  config.fPcwVelLow = params.fPcwLowVel;
  config.fPcwVelHigh = params.fPcwHighVel;
  config.fHmwVel = params.fHmwVel;
  config.nHmwTime = params.nHmwTime;
  config.nUFcwTime = params.nUFcwTime;
  config.nFcwHighTime = params.nFcwHighTime;
  config.nPcwTime = params.nPcwTime;
  config.nLdwDistance = params.nLdwDistance;
  // The module gets the address of a local, which is gone once this function returns.
  forward::QmSetWarnConf(&config);
}

}  // namespace

void QmSetEventWarnParam(const std::function<void(Params&)>& change) {
  // Under the store's lock, so that two writers cannot leave the two copies different.
  UpdateEventWarnParam(change, TellWarningModule);
}

// A channel missing from the table is passed over without an error, which lets the caller loop
// over every number.
void QmSetEventWarnInitParam(int channel) {
  if (channel == DATA_CHANNEL_ADAS) {
    QmSetEventWarnParam(ResetForward);
  } else if (const ChannelInfo* info = FindChannelInfo(channel)) {
    // Without the call to the warning module: ResetOthers touches none of the fields that
    // TellWarningModule copies, so the module's values stay current.
    UpdateEventWarnParam([info](Params& params) { ResetOthers(info->type, params); });
  }
}

}  // namespace qm::pipeline
