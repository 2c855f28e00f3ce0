// The exported entries that configure the layer as a whole.

#include <cstring>

#include "adas/layer.h"
#include "src/common/camera_crops.h"
#include "src/common/device_config.h"
#include "src/common/no_throw.h"
#include "src/pipeline/event_defaults.h"
#include "src/pipeline/layer.h"

namespace {

// Between the host's packed record and the aligned store, either way. By name, since two of the
// times change places; by value, since packed members cannot be pointed at.
template <typename From, typename To>
void CopyEventParams(const From& from, To& to) {
  // Index i stands for the same event in all six arrays, so a switch, its three frame counts and
  // its two score thresholds travel together.
  for (int i = 0; i < EVENT_TYPE_COUNT; ++i) {
    to.bStartWarn[i] = from.bStartWarn[i];
    to.nAbnormalWarnFrameCount[i] = from.nAbnormalWarnFrameCount[i];
    to.nNormalWarnFrameCount[i] = from.nNormalWarnFrameCount[i];
    to.nWarnIntervalFrameCount[i] = from.nWarnIntervalFrameCount[i];
    to.fAbnormalWarnScoreThreshold[i] = from.fAbnormalWarnScoreThreshold[i];
    to.fNormalWarnScoreThreshold[i] = from.fNormalWarnScoreThreshold[i];
  }
  // From here on the values are single and not per event. bBsdFreeSpaceLimit, which the defaults
  // set in the store, is not copied, so new parameters from the host leave it as it was.
  to.nHmwTime = from.nHmwTime;
  to.nPcwTime = from.nPcwTime;
  to.nUFcwTime = from.nUFcwTime;
  to.nFcwHighTime = from.nFcwHighTime;
  to.fHmwVel = from.fHmwVel;
  to.fFcwVel = from.fFcwVel;
  to.fLdwVel = from.fLdwVel;
  to.fPcwLowVel = from.fPcwLowVel;
  to.fPcwHighVel = from.fPcwHighVel;
  to.fBsdFirstVel = from.fBsdFirstVel;
  to.fBsdSecondVel = from.fBsdSecondVel;
  to.fBsdThirdVel = from.fBsdThirdVel;
  to.nLdwDistance = from.nLdwDistance;
  to.fDsmVel = from.fDsmVel;
}

// Prints the single values only; the per-event arrays are left out.
void Echo(const _EventWarnParamConfig& params) {
  QM_PRINT("pEventWarnParamConfig->nHmwTime=%d\n", params.nHmwTime);
  QM_PRINT("pEventWarnParamConfig->nPcwTime=%d\n", params.nPcwTime);
  QM_PRINT("pEventWarnParamConfig->nUFcwTime=%d\n", params.nUFcwTime);
  QM_PRINT("pEventWarnParamConfig->nFcwHighTime=%d\n", params.nFcwHighTime);
  QM_PRINT("pEventWarnParamConfig->fHmwVel=%f\n", params.fHmwVel);
  QM_PRINT("pEventWarnParamConfig->fFcwVel=%f\n", params.fFcwVel);
  QM_PRINT("pEventWarnParamConfig->fLdwVel=%f\n", params.fLdwVel);
  QM_PRINT("pEventWarnParamConfig->fPcwLowVel=%f\n", params.fPcwLowVel);
  QM_PRINT("pEventWarnParamConfig->fPcwHighVel=%f\n", params.fPcwHighVel);
  QM_PRINT("pEventWarnParamConfig->fBsdFirstVel=%f\n", params.fBsdFirstVel);
  QM_PRINT("pEventWarnParamConfig->fBsdSecondVel=%f\n", params.fBsdSecondVel);
  QM_PRINT("pEventWarnParamConfig->fBsdThirdVel=%f\n", params.fBsdThirdVel);
  QM_PRINT("pEventWarnParamConfig->nLdwDistance=%d\n", params.nLdwDistance);
  QM_PRINT("pEventWarnParamConfig->fDsmVel=%f\n", params.fDsmVel);
}

// The channels whose vote windows come from the parameters.
void RestartVotes() {
  // Has to run after the new values are stored, or the restarted windows would still be built from
  // the old ones.
  for (const int channel : {DATA_CHANNEL_DSM, DATA_CHANNEL_BELT}) {
    qm::pipeline::Layer::Instance().channel(channel).WithStages(
        [](qm::pipeline::Stages& stages) { stages.events.QmEventWarnProcessReInit(); });
  }
}

}  // namespace

// Every channel writes its defaults into the one shared parameter store, so the loop adds them up
// channel by channel. The DSM configuration is loaded after that, and a DSM mode of 0 leaves
// nothing to set again.
int QmCommonInit() {
  return qm::NoThrow(__func__, [] {
    qm::LoadSysConf();
    qm::ClearDevicePartTexts();
    for (int channel = 0; channel < DATA_CHANNEL_COUNT; ++channel) {
      qm::pipeline::QmSetEventWarnInitParam(channel);
    }
    qm::LoadDsmConf();
    // Setting a whole-frame mode again puts the crop position back to that mode's own.
    if (const int mode = qm::QmGetDsmMode(); mode != 0) qm::QmSetDsmMode(mode);
    return 0;
  });
}

// Null is refused before Echo reads through the pointer. The 0 is returned only once both the
// store and the votes are done without a throw.
int QmSetEventWarnParamConfig(const _EventWarnParamConfig* params) {
  if (params == nullptr) return -1;
  Echo(*params);
  return qm::NoThrow(__func__, [params] {
    // The lambda takes auto& because the store's record is another type than the host's. The
    // forward warning module is handed the same values within this call, before the votes restart.
    qm::pipeline::QmSetEventWarnParam([params](auto& store) { CopyEventParams(*params, store); });
    RestartVotes();
    return 0;
  });
}

// Uses the setter's field-by-field copy in the other direction, so a field added to
// CopyEventParams is carried both ways.
int QmGetEventWarnParamConfig(_EventWarnParamConfig* out) {
  if (out == nullptr) return -1;
  CopyEventParams(qm::QmGetGivenEventWarnParam(), *out);
  return 0;
}

int QmGetAlglibVersion(char* out) {
  constexpr char kVersion[] = "1.0.0.3.5";
  if (out == nullptr) return -1;
  // sizeof counts the terminating zero: nine characters make ten bytes. No length is passed in, so
  // the caller must provide room for ten.
  std::memcpy(out, kVersion, sizeof kVersion);
  QM_PRINT("QmGetAlglibVersion pAlglibVersion=%s\n", out);
  QM_PRINT("BuildTime: %s %s\n", __DATE__, __TIME__);
  return 0;
}

// Any nonzero value turns printing on, not just 1.
int QmSetPrintf(int on) {
  qm::SetPrintf(on != 0);
  return 0;
}

// The rate is accepted and ignored, so the frame counts in the event parameters are not scaled by
// it.
int QmSetFameRate(int /*rate*/) { return 0; }

int QmImageUndistortRectify() { return 0; }
