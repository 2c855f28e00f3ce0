/*
 * Runs lane and object tracking for the forward channel and writes the road, the objects and the
 * values derived from them back into the frame. `Start` loads and checks the settings and brings
 * up both trackers, `Track` handles one frame, and `Stop` takes the trackers down. They work on
 * shared state, namely the data bus, settings, parameters and road information, so each needs the
 * forward state's lock. `m_bInitOk` tells whether there is anything to track with or to stop.
 */
#include "src/pipeline/track/forward_stage.h"

#include "adas/settings.h"
#include "src/common/forward_state.h"
#include "src/common/print.h"
#include "src/forward/forward_tracking.h"
#include "src/forward/warn/warn_config.h"
#include "src/lane/lane_detector.h"

namespace qm::pipeline {
namespace {

// `qmSetGroupInfo` is given the frame's list without its capacity, so the list must hold the most
// objects it can put out.
static_assert(forward::kMaxOutputObjects <= kMaxListObjects);

bool LoadSettingsFile() {
  QM_PRINT("before QmLoadSettings\n");
  const int result = forward::QmLoadSettings();
  QM_PRINT("%s", result == 0 ? "QmLoadSettings ok\n" : "Load g_setting fail!\n");
  QM_PRINT("nLoadGsettingRet:%d\n", result);
  return result == 0;
}

void Echo(const _QM_SETTINGS& settings) {
  QM_PRINT("g_Settings.m_nCarLen=%d\n", settings.m_nCarLen);
  QM_PRINT("g_Settings.m_nCarWidth=%d\n", settings.m_nCarWidth);
  QM_PRINT("g_Settings.fCameraHeight=%f\n", settings.fCameraHeight);
  QM_PRINT("g_Settings.m_nCarLeft=%d\n", settings.m_nCarLeft);
  QM_PRINT("g_Settings.m_nCarRight=%d\n", settings.m_nCarRight);
  QM_PRINT("g_Settings.nDisLen2Tyre=%d\n", settings.nDisLen2Tyre);
  QM_PRINT("g_Settings.m_nFront=%d\n", settings.m_nFront);
  QM_PRINT("g_Settings.nReferencePointFlag=%d\n", settings.nReferencePointFlag);
  QM_PRINT("g_Settings.nCheckType=%d\n", settings.nCheckType);
  int index = 0;
  for (const float entry : settings.pfCameParam) {
    QM_PRINT("g_Settings.pfCameParam[%d]=%f\n", index++, entry);
  }
  QM_PRINT("g_Settings.ptVanishing.x=%d\n", settings.ptVanishing.x);
  QM_PRINT("g_Settings.ptVanishing.y=%d\n", settings.ptVanishing.y);
}

}  // namespace

int ForwardTrackStage::Start() {
  // The forward channel's stages, this one's callers, run under the forward state's lock: the layer
  // makes it that channel's stage lock.
  g_forward_state_mutex.AssertHeld();
  // Reset before the first return, so that no held sign or lane position outlasts a start that
  // ends early.
  m_bReInit = false;
  sign_hold_ = {};
  lane_position_ = {};
  // Missing settings do not fail the start: it returns 0 without setting `m_bInitOk`, and while
  // that is false `Track` leaves frames as they are. Settings that load but do not pass the check
  // below give -1.
  if (!LoadSettingsFile()) return 0;

  QmGetSettings(qmGetSettings());
  Echo(*qmGetSettings());
  if (QmIsForwardSettings(qmGetSettings()) == 0) {
    QM_PRINT("g_Settings=======error\n");
    return -1;
  }
  if (forward::adInit(&forward::gQmDataBus) != 0) return -1;
  QM_PRINT("QmObjectTrackProcessInit end!\r\n");
  lane::QmForgetRoad();  // The lines of the last drive say nothing of where this one begins.
  lane::qmSecondRoadInit();
  // Set only after both trackers are up, as `Stop` takes both down on the strength of it.
  m_bInitOk = true;
  return 0;
}

void ForwardTrackStage::Stop() {
  g_forward_state_mutex.AssertHeld();
  // Makes a second stop, or one after an incomplete start, do nothing.
  if (!m_bInitOk) return;
  lane::qmSecondRoadUninit();
  forward::adUnInit(&forward::gQmDataBus);
  m_bInitOk = false;
}

void ForwardTrackStage::Track(_DaxSegDataPointer* planes, out_info* frame) {
  g_forward_state_mutex.AssertHeld();
  if (!m_bInitOk) return;
  // A requested restart is carried out here, between frames and under the lock. Unlike `Start`, it
  // does not call `QmForgetRoad`.
  if (m_bReInit) {
    forward::qmReInit(&forward::gQmDataBus);
    lane::qmSecondRoadUninit();
    lane::qmSecondRoadInit();
    m_bReInit = false;
  }
  *qmGetParas() = frame->tOutInfo;
  // The copy above brought the frame's image pointer along; clearing it keeps the shared
  // parameters from holding on to that picture.
  qmGetParas()->pGrayImage = nullptr;

  lane::qmSecondRoadTrack(planes);
  lane::qmGetSecondLaneRoadInfo(qm_get_roadinfo());
  // The frame gets its own copy, since the shared road information is written again for the next
  // frame.
  frame->tRoadInfo = *qm_get_roadinfo();

  forward::adMainProc(&forward::gQmDataBus);
  // Writes the tracked objects over the frame's list and sets its count to match.
  frame->nObjectNum = forward::qmSetGroupInfo(&forward::gQmDataBus, frame->tObject);

  // These two come last because they take the frame with its road and object list already filled
  // in.
  sign_hold_.QmTsrShowDelay(frame);
  lane_position_.QmDistanceWarn(planes->pPlane[_DaxSegDataPointer::kCurb], frame);
}

}  // namespace qm::pipeline
