/*
 * Holds the process-wide records of the forward stages and gives access to them. Most accessors
 * return a pointer to the record itself, so a change through it is seen by the next user at once,
 * while QmGetSettings and QmSetSettings copy under a lock of their own.
 */
#include "src/common/forward_state.h"

#include "src/common/guarded.h"
#include "src/common/self_status.h"
#include "src/common/tracking_step.h"

namespace qm {

Mutex g_forward_state_mutex;

namespace {

_QM_SETTINGS g_Settings ADAS_GUARDED_BY(g_forward_state_mutex);
// Separate from g_Settings: setting one does not change the other.
Guarded<_QM_SETTINGS> g_stWarnSettings;
_QM_PARAS g_Para ADAS_GUARDED_BY(g_forward_state_mutex);
_QM_PARAS g_Para_BSD;
__QM_ROAD_INFO g_RoadOutputInfo ADAS_GUARDED_BY(g_forward_state_mutex);
SelfStatus g_self_status ADAS_GUARDED_BY(g_forward_state_mutex);
TrackingStepTimer g_tracking_steps ADAS_GUARDED_BY(g_forward_state_mutex);

}  // namespace

_QM_SETTINGS* qmGetSettings() { return &g_Settings; }

void qmSetSettings(const _QM_SETTINGS* settings) {
  if (settings != nullptr) g_Settings = *settings;
}

int QmGetSettings(_QM_SETTINGS* out) {
  if (out == nullptr) return -1;
  *out = g_stWarnSettings.Get();
  return 0;
}

int QmSetSettings(const _QM_SETTINGS* in) {
  if (in == nullptr) return -1;
  g_stWarnSettings.Set(*in);
  return 0;
}

_QM_PARAS* qmGetParas() { return &g_Para; }

_QM_PARAS* qmGetParasBSD() { return &g_Para_BSD; }

__QM_ROAD_INFO* qm_get_roadinfo() { return &g_RoadOutputInfo; }

SelfStatus* get_self_status() { return &g_self_status; }

// Takes the time from g_Para, which must therefore already hold the frame in hand.
float TrackingStepS() { return g_tracking_steps.At(g_Para.llTimeStamp); }

void RestartTrackingSteps() { g_tracking_steps.Restart(); }

}  // namespace qm
