// The algorithm manager's loop thread.

#include <pthread.h>

#include "adas/layer.h"
#include "adas_svc/algo/host_reports.h"
#include "adas_svc/core/algo_manager.h"
#include "adas_svc/params/occlusion_config.h"
#include "platform/log.h"

// StartAlgorithms stores 1 here with release order, so a thread that reads 1 with acquire order
// also sees what the loop thread wrote before that.
uint8_t g_HT6Initted = 0;

namespace zq::rpc {
namespace {

// The objects' countdowns count these.
constexpr uint32_t kCycleMs = 200;
// 2000 cycles of 200 ms put at least 400 s between two status lines, and more when the cycles
// themselves take time.
constexpr uint32_t kStatusEveryCycles = 2000;

// Lets the workers come up before they are configured.
constexpr uint32_t kSettleAfterStartMs = 2000;

constexpr int kDriverBlurLimit = 5;
constexpr uint8_t kBlindSpotFrameRateItem = 21;

enum DmsCalibMode : uint8_t { kDmsCalibByLayer = 0, kDmsCalibByService = 1, kDmsCalibManual = 2 };

/// Mode 0 lets the layer learn the driver's usual head pose; 1 does not.
void SetHeadPoseLearning(int mode) {
  constexpr float kFromKmh = 30, kWindowS = 60, kUnused = 10;
  ZqSetDsmCalibrationModeFunc(mode, kFromKmh, kWindowS, kUnused);
}

// SetAlgoInitParam calls this with its LockedParams still alive, and the layer mode opens another
// one, so this relies on the store's lock being re-entrant. A mode other than 0, 1 or 2 matches no
// branch and changes nothing.
void SetUpDmsCalibration(uint8_t mode, th_dms* dms) {
  if (mode == kDmsCalibByLayer) {
    SetHeadPoseLearning(0);
    // Copied, because the temporary lock ends with this statement and the values are still needed
    // for the layer and the log.
    const Alg_Dms_CalibInfo stored = *LockedParams()->GetDmsCalibInfo();
    if (ZqSetDsmCalibrationFunc(stored.fYaw, stored.fPitch) != 0) {
      ZQ_LOG_ERROR("Dsm stored calibration is no head pose; the layer keeps its own");
    }
    ZQ_LOG_INFO("Dsm autocalib init(CalibStatus,Yaw,Pitch):(%d,%f,%f)", stored.nCalibStatus,
                stored.fYaw, stored.fPitch);
  } else if (mode == kDmsCalibByService) {
    if (dms != nullptr) {
      // Only raises a flag. CycleDms finds it in a later cycle and measures then, so
      // initialisation does not wait for a face.
      dms->SetAutoCalibStatus(true);
      ZQ_LOG_DETAIL("AlgoMng:Enable DmsCalib");
    }
    ZQ_LOG_ERROR("Dsm zqautocalib init");
  } else if (mode == kDmsCalibManual) {
    SetHeadPoseLearning(1);
    ZQ_LOG_ERROR("Dsm manualcalib init");
  }
}

// The exchange lets one caller through per process, not per manager. The flag is set before the
// setup runs, so a setup that throws is not repeated.
void SetUpModelsOnce() {
  static std::atomic<bool> modelSet{false};
  if (modelSet.exchange(true)) return;
  zq_svc_param_mgr::SetupModel_Kt4();
  ZQ_LOG_DETAIL("AlgoMng:Keld request setup model done");
}

}  // namespace

// Runs at least one cycle, even if the state is no longer kLoopRunning. An exception derived from
// std::exception ends only the current cycle: its remaining steps are skipped and the next one
// starts after the usual pause.
void zq_svc_adasdms_frame::OnEnvetLoop() {
  pthread_setname_np(pthread_self(), "OnEnvetLoop");
  do {
    try {
      RunCycle();
    } catch (const std::exception& error) {
      ZQ_LOG_ERROR("thread exception %s", error.what());
    }
  } while (Pause(kCycleMs));
}

// Returns whether the loop should go on. The state is read before the wait, so that a stopped loop
// does not sleep, and again after it, so that a stop during the wait is noticed.
bool zq_svc_adasdms_frame::Pause(uint32_t ms) {
  if (m_LoopState == kLoopRunning) m_LoopWakeUp.Wait(ms);
  return m_LoopState == kLoopRunning;
}

void zq_svc_adasdms_frame::RunCycle() {
  ++m_LoopCnt;
  SetUpModelsOnce();
  // InitAlgo leaves the request open when the start fails, so the next cycle tries again.
  if (m_InitReq == kRequested) InitAlgo();

  const int speed_kmh = m_pRealTimeInfo->SpeedKmh();
  UpdateSpeedStatus(speed_kmh);
  AdaptBlindSpotFrameRate(speed_kmh);
  if (m_InitReq == kServed) {
    if (!m_bFeedCtrlLoaded) LoadFeedWindows();
    zq_Algo_Feed_Switch::GetInstance()->ScanState(speed_kmh);
  }
  CycleObjects();
  if (m_LoopCnt % kStatusEveryCycles == 0) LogStatus();
}

void zq_svc_adasdms_frame::InitAlgo() {
  // A new request after a finished start is only marked as served; nothing is initialised twice.
  if (m_InitStatus == kInitFinished) {
    ZQ_LOG_DETAIL("AlgoMng: Init algo status:%d", kInitFinished);
  } else if (!StartAlgorithms()) {
    return;
  }
  m_InitStatus = kInitFinished;
  m_InitReq = kServed;
  ZQ_LOG_INFO("AlgoMng: init done!!!!!!!!!!!!");
}

// Can be called again after a failure and then takes up where it stopped. The blur limit is set on
// the first try only, and the layer and objects are skipped once a set other than m_NoObjects is
// published.
bool zq_svc_adasdms_frame::StartAlgorithms() {
  if (m_InitStatus.exchange(kInitStarted) == kInitNotStarted)
    ZqSetDsmBlurValueFunc(kDriverBlurLimit);
  if (m_pPublished == &m_NoObjects) {
    const LockedParams params;  // the layer and the objects must follow the same choice
    if (InitQmAlgo() != 0) {
      ZQ_LOG_ERROR("AlgoMng: init failed!");
      return false;
    }
    CreateAlgoInst();
  }
  if (m_Objects.m_spThFaceid) SendMsg(kFaceDbMember, e_ZQ_SVC_MSG_GET_FEATURE_LIST, nullptr);
  // The block above has already released the store's lock, so other threads can use the parameters
  // during these 2 s. A stop during the pause returns false and leaves the start unfinished.
  if (!Pause(kSettleAfterStartMs)) return false;

  zq_svc_param_mgr::GetInstance()->InitDefault();
  __atomic_store_n(&g_HT6Initted, 1, __ATOMIC_RELEASE);
  ZQ_LOG_DETAIL("Init calib adas");
  // Forced, so an unusable stored vanishing point is replaced by the image centre instead of
  // ending the calibration.
  CalibrateAdas(true);
  SetAlgoInitParam();

  char version[256] = {};
  // The buffer starts zeroed and its last byte is withheld from the call, so the text is
  // terminated even if all 255 offered bytes are filled.
  ZqGetAlglibVersionFunc(version, sizeof version - 1);
  ZQ_LOG_DETAIL("AlgoMng: --check[3] init algo done alg_version is %s ", version);
  return true;
}

void zq_svc_adasdms_frame::SetAlgoInitParam() {
  const LockedParams params;
  const FunctionChoice choice = FunctionChoice::FromStore();
  if (choice.on.uDmsOn != 0)
    SetUpDmsCalibration(choice.init.DmsCalibMode, m_Objects.m_spThDms.get());
  if (choice.init.AdasCalibMode == 1 && m_Objects.m_spThAdas) {
    ZQ_LOG_DETAIL("AlgoMng:Init enable adas autocalib");
    m_Objects.m_spThAdas->EnableAutoCalib(true);
  }
  ZQ_LOG_DETAIL("AlgoMng:--check[2] done");
}

// Runs before CycleObjects in a cycle, so CycleFaceid passes on the status that belongs to the
// current speed.
void zq_svc_adasdms_frame::UpdateSpeedStatus(int speed_kmh) {
  const SpeedStatus status = NextSpeedStatus(m_SpeedStatus, speed_kmh, m_SpeedThreshold);
  if (status != m_SpeedStatus && status != kSpeedStanding) {
    ZQ_LOG_DETAIL("AlgoMng: m_SpeedStatus %d", status);
  }
  m_SpeedStatus = status;
}

void zq_svc_adasdms_frame::AdaptBlindSpotFrameRate(int speed_kmh) {
  const int upper_kmh = LockedParams()->GetAdapterAsiAlgoParamExt()->u8BsdMaxSpeed;
  const std::optional<uint8_t> rate =
      m_BlindSpotRate.DynamicFrameChange(FunctionChoice::FromStore().on, speed_kmh, upper_kmh);
  // An empty result means there is no rate to send. No lock is held here, as the temporary ones
  // above ended with their statements.
  if (!rate) return;
  ZQ_LOG_DETAIL("Algomng: set BSD Frame:%u", *rate);
  SendByteSetting(kBlindSpotFrameRateItem, *rate);
}

void zq_svc_adasdms_frame::LoadFeedWindows() {
  m_bFeedCtrlLoaded = true;
  // Also without a valid record: windows left by an earlier start of the service go. Under the
  // store's lock, as the host's SET does, so that the record in force is the one stored last.
  const LockedParams store;
  zq_Algo_Feed_Switch::GetInstance()->ReplaceWindows(*store->AsiGetAlgoFeedCtrlInfo());
}

void zq_svc_adasdms_frame::CycleObjects() {
  const AlgoObjects& all = objects();
  const auto cycle = [](auto& object) { object.OnEnvent(); };
  ForExisting(cycle, all.m_spThAdas);
  if (all.m_spThDms) CycleDms(*all.m_spThDms);
  if (all.m_spThFaceid) CycleFaceid(*all.m_spThFaceid);
  ForExisting(cycle, all.m_spThBsdRight_rear, all.m_spThBsdRight_front, all.m_spThBsdLeft_rear,
              all.m_spThBsdLeft_front, all.m_spThBsd_front, all.m_spThBsd_rear);
  ForExisting(cycle, all.m_spThWrd, all.m_spThObd, all.m_spThCarGo, all.m_spThWaterDetect,
              all.m_spThPassengerFront, all.m_spThPassengerRear);
}

void zq_svc_adasdms_frame::CycleDms(th_dms& dms) {
  dms.OnEnvent();
  // Served whether or not a face is found, so this automatic attempt is made once. It is skipped
  // when the store already holds a finished calibration.
  if (m_FirstDmsCalibration == kRequested) {
    m_FirstDmsCalibration = kServed;
    const bool is_calibrated = LockedParams()->GetDmsCalibInfo()->nCalibStatus == ASI_CALIB_DONE;
    if (!is_calibrated) CalibrateDms();
  }
  // One try per start: without a face it holds the loop, and with it every object, for 2 s.
  if (dms.GetAutoCalibStatus()) {
    CalibrateDms();
    dms.SetAutoCalibStatus(false);
    ZQ_LOG_DETAIL("AlgoMng: AutoCalibStatus done");
  }
}

void zq_svc_adasdms_frame::CycleFaceid(th_faceid& faceid) {
  faceid.SetSpeedStatus(m_SpeedStatus);
  faceid.OnEnvent();
  if (!faceid.GetUpdateFeatureStatus()) return;
  faceid.SetUpdateFeatureStatus(false);  // first, so that a change during the fetch is not lost
  SendMsg(kFaceDbMember, e_ZQ_SVC_MSG_GET_FEATURE_LIST, nullptr);
  ZQ_LOG_DETAIL("AlgoMng: SetUpdateFeatureStatus flase");
}

void zq_svc_adasdms_frame::LogStatus() const {
  std::string counts;
  for (const auto& count : m_FrmCnt) counts += (counts.empty() ? "" : ",") + std::to_string(count);
  {
    // The inner block releases the store before Choice() is called below.
    const LockedParams params;
    ZQ_LOG_DETAIL("Postframecnt:%s DevID=%sOcc(%d,%d,%f,%f)", counts.c_str(),
                  params->GetDeviceID().c_str(), g_SigmaGT, g_SustainC, g_MaxR, g_ZoomR);
  }
  if (const std::optional<FunctionChoice> choice = Choice(); choice && choice->IsPanorama()) {
    const _AlgoSwitchParms& on = choice->on;
    ZQ_LOG_DETAIL("bsd(%u,%u,%u,%u)", on.BsdFrontOn, on.uBsdRightFrontOn, on.BsdRearOn,
                  on.uBsdLeftFrontOn);
  }
}

}  // namespace zq::rpc
