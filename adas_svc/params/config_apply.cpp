// Hands accepted changes on to the store and the algorithm objects, and collects the results of the
// calibrations that this starts.

#include <utility>

#include "adas/settings.h"
#include "adas_svc/params/config_link.h"
#include "adas_svc/params/config_log.h"
#include "adas_svc/params/config_manager.h"
#include "adas_svc/params/eeprom_codec.h"
#include "adas_svc/params/param_store.h"
#include "adas_svc/params/record_rules.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

/// Whether a change is due; if so, it is logged.
bool Due(bool raised, const char* text) {
  if (raised) ZQ_LOG_DETAIL("%s", text);
  return raised;
}

}  // namespace

// Swaps the collected changes for an empty set first, so that each is acted on once and one raised
// while the handlers run waits for the next call. `Due` both logs and decides, which is why some
// calls ignore its result.
void CParamCfgMng::OnParamChange() {
  const Changes changes = std::exchange(m_Changes, {});

  // Readiness alone is only logged. A restore writes the records to the store here, ahead of the
  // handlers below, so that their messages find the restored values in place.
  if (Due(changes.became_ready || changes.restored, "Pinit: init algo param") && changes.restored) {
    OnInitParamReady();
    gDmsParamChanged = true;
    gAdasParamChanged = true;
    gAdasCamChanged = true;
  }
  if (Due(changes.dms_calibration, "Pinit: dsm calc")) OnDsmCalc();
  if (Due(!changes.bsd_positions.empty(), "Pinit: bsd param change")) {
    OnBsdParamChange(changes.bsd_positions, changes.indicate_bsd);
  }
  Due(changes.bsd_conf, "Pinit: bsd config change");
  if (Due(changes.ext, "Pinit: ext warn param change")) OnAlgoExtParamChange();
  if (Due(changes.ext8103, "Pinit: 8103 param ext change")) On8103ParamExtChange();
  if (Due(changes.ext2, "Pinit: ext2 warn param change")) OnAlgoExt2ParamChange();
  if (Due(changes.warn || changes.ext, "Pinit: algo warn param change")) {
    gDmsParamChanged = true;
    gAdasParamChanged = true;
  }
  if (Due(changes.adas_manual_calibration, "Pinit: adas calc param change")) {
    OnAdasCamParanChange(changes.adas_auto_calibration);
    // Only this branch starts the timer and raises the running flag; IsAlgoCalcFinish does not
    // wait for a purely automatic calibration.
    m_Timers.UpdateTime(kAdasCalibTimer);
    m_bAdasCalibRunning = true;
  }
  if (Due(changes.adas_auto_calibration, "Pinit: adas auto param change")) {
    OnAdasCamParanChange(true);
  }
  if (Due(changes.overload, "Pinit: overload param change")) OnOverLoadParamChange();
  if (Due(changes.bsd_camera, "Pinit: BSD Camera Calib param change")) OnBsdCamCalibParamchange();
  // No algorithm follows these three while it runs.
  Due(changes.speed2, "Pinit: Algo Warn speed level2 param change");
  Due(changes.water_conf, "Pinit: water config change");
  Due(changes.water_regions, "Pinit: water param change");
  if (Due(changes.passenger_regions, "Pinit: passenger param change")) OnPassengerParamChange();
}

void CParamCfgMng::OnInitParamReady() {
  const LockedParams store;
  for (const tagAsiCVemla_BSDPARAM& camera : m_Params.bsd) {
    store->SetAdapterAsiBsdConf(&camera.Conf);
    store->SetAdapterAsiBsdDemarcate(&camera.Demarcate);
  }
  // This makes a LockedParams of its own while `store` is still alive, so one thread must be able
  // to hold two at once.
  OnBsdCamCalibParamchange();
  store->SetAdapterAsiAlgoParamExt(&m_Params.ext);
  store->SetAdapterAsiWarnParam(&m_Params.warn);
  store->SetAdapterAsiADASCam(&m_Params.adas_cam);
  store->SetAdapterAsiOverloadParm(&m_Params.overload);
  store->SetAdapterAsiAlgoWarnSpeed2(&m_Params.speed2);
  store->SetAdapterAsiAlgoParamExt2(&m_Params.ext2);
  ZQ_LOG_DETAIL("PInit:8103Ext:Dump");
  Dump8103(m_Params.ext8103);
  store->SetAdapterAsi8103ParamExt(&m_Params.ext8103);
  store->SetAdapterAsiAlgoWarnDuaHeightByte(&m_Params.dua_high);
  store->SetAdapterAsiPassenger(&m_Params.water_regions);

  const CVemla_AlgoInterRecord& inter = m_Params.algo_inter;
  const Alg_Dms_CalibInfo dms = {inter.uCalibStatus, inter.fYaw, inter.fPitch};
  store->SetDmsCalibInfo(&dms);

  // With a senseless settings file the algorithm layer would refuse to start at all.
  if (IsValidTrack(m_Params.track)) {
    store->SaveAdasCalibFile(m_Params.track, sizeof(_QM_SETTINGS));
  }
}

void CParamCfgMng::OnDsmCalc() {
  // Pending replaces a done status left by an earlier run, which CollectDmsCalibration would take
  // for the new result. It goes in before the message, because that has been handled when the send
  // returns and a status set meanwhile would be overwritten.
  LockedParams()->SetDmsCalibStatus(ASI_CALIB_PENDING);
  SendToAlgoManager(e_ZQ_SVC_MSG_CALIB_DMS);
  m_Timers.UpdateTime(kDmsCalibTimer);
  m_bDmsCalibRunning = true;
}

void CParamCfgMng::OnBsdParamChange(const std::vector<uint32_t>& positions, bool indicate) {
  for (const uint32_t position : positions) {
    {
      const std::lock_guard lock(gAllParamLock);
      // The message carries the address of this local. That is enough only because handling ends
      // before the send returns; a queued message would point to a dead variable.
      uint32_t argument = position;
      SendToAlgoManager(e_ZQ_SVC_MSG_SET_BSD_REGION, &argument);
    }
    // Sending pauses this thread, and every camera would wait with it for the lock.
    if (indicate) SendToHost(ASI_CAPI_BSD_DEMARCATE_IND, BytesOf(m_Params.bsd[position].Demarcate));
  }
}

void CParamCfgMng::OnAlgoExtParamChange() { SendToAlgoManager(e_ZQ_SVC_MSG_EXT_PARAM_CHANGE); }

void CParamCfgMng::OnAlgoExt2ParamChange() { SendToAlgoManager(e_ZQ_SVC_MSG_EXT2_PARAM_CHANGE); }

void CParamCfgMng::On8103ParamExtChange() {
  ZQ_LOG_DETAIL("SvcMgr:8103Ext:Dump");
  Dump8103(m_Params.ext8103);
  LockedParams()->SetAdapterAsi8103ParamExt(&m_Params.ext8103);
}

void CParamCfgMng::OnAdasCamParanChange(bool automatic) {
  // Set before the message for the same reason as in OnDsmCalc: what the handling makes of the
  // status must not be overwritten.
  LockedParams()->SetAdasCalibStatus(automatic ? ASI_CALIB_AUTOMATIC : ASI_CALIB_PENDING);
  SendToAlgoManager(automatic ? e_ZQ_SVC_MSG_ADAS_AUTO_CALIB : e_ZQ_SVC_MSG_CALIB_ADAS);
  gAdasCamChanged = true;
}

void CParamCfgMng::OnOverLoadParamChange() {
  // The temporary LockedParams ends with this statement, so it is not held while the message is
  // handled.
  LockedParams()->SetAdapterAsiOverloadParm(&m_Params.overload);
  SendToAlgoManager(e_ZQ_SVC_MSG_CALIB_OVERBOARD);
}

void CParamCfgMng::OnBsdCamCalibParamchange() {
  const LockedParams store;
  for (int position = 0; position < ASI_BSD_POSITION_COUNT; ++position) {
    const CVemla_BSDCameraCalibParam& camera = m_Params.bsd_camera[position];
    // A record without the valid mark is skipped, and the store keeps the calibration that it has
    // for that position.
    if (camera.uValid != ASI_RECORD_VALID) continue;
    const _QmBsdCalibParams calibration = store->CvtAsiBsdCamToQmCalib(camera);
    store->SetQmBsdCalibParams(&calibration, position);
  }
}

void CParamCfgMng::OnPassengerParamChange() {
  const LockedParams store;
  // The store's passenger regions come from `water_regions`, here as in OnInitParamReady. They
  // must be in place before the message tells the manager to use them.
  store->SetAdapterAsiPassenger(&m_Params.water_regions);
  SendToAlgoManager(e_ZQ_SVC_MSG_SET_PASSENGER_REGION);
}

// ---- Running calibrations ----

bool CParamCfgMng::IsAlgoCalcFinish() {
  // The result is looked at before the timer, so one that is in at the last moment is still
  // collected. A timeout merely ends the wait and leaves the working copy as it was.
  if (m_bAdasCalibRunning && (CollectAdasCalibration() || m_Timers.IsTimeUp(kAdasCalibTimer))) {
    m_bAdasCalibRunning = false;
  }
  if (m_bDmsCalibRunning && (CollectDmsCalibration() || m_Timers.IsTimeUp(kDmsCalibTimer))) {
    m_bDmsCalibRunning = false;
  }
  return !m_bAdasCalibRunning && !m_bDmsCalibRunning;
}

// True means that the calibration is over, not that it succeeded. After a failure, an empty file
// or a failed read the previous track stays, since ReadTrackFile copies only what was read
// successfully.
bool CParamCfgMng::CollectAdasCalibration() {
  const int status = LockedParams()->GetAdasCalibStatus();
  if (status != ASI_CALIB_DONE && status != ASI_CALIB_FAILED) return false;
  const int size = zq_svc_param_mgr::GetAdasCalibFileSize();
  if (status == ASI_CALIB_DONE && size > 0 && ReadTrackFile(size)) {
    ZQ_LOG_DETAIL("PInit: adas calic done dataSize=%u", size);
  } else {
    ZQ_LOG_ERROR("PInit: adas calic done dataSize=%d CalcStatue=%d", size, status);
  }
  return true;
}

bool CParamCfgMng::CollectDmsCalibration() {
  // Copied within the statement, because the temporary LockedParams ends with it and the store's
  // record may change afterwards.
  const Alg_Dms_CalibInfo result = *LockedParams()->GetDmsCalibInfo();
  // Any status but done keeps the wait going until kDmsCalibTimer ends it.
  if (result.nCalibStatus != ASI_CALIB_DONE) return false;
  // Angles that are not possible end the wait as well, but the previous angles and their status
  // are kept.
  if (!IsPossibleDriverBias(result.fYaw, result.fPitch)) {
    ZQ_LOG_ERROR("PInit:Dsm calic gave (%f,%f), not kept", result.fYaw, result.fPitch);
    return true;
  }
  m_Params.algo_inter.fYaw = result.fYaw;
  m_Params.algo_inter.fPitch = result.fPitch;
  m_Params.algo_inter.uCalibStatus = ASI_CALIB_DONE;
  ZQ_LOG_DETAIL("PInit:Dsm calic done Vec_x=%f Vec_y=%f", result.fYaw, result.fPitch);
  return true;
}

}  // namespace zq::rpc
