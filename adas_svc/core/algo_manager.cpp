#include "adas_svc/core/algo_manager.h"

#include "adas/layer.h"
#include "adas_svc/base/zq_tool.h"
#include "adas_svc/core/layer_startup.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr int kRaisedSpeedThresholdKmh = 30;
constexpr float kFisheyeConfidence = 0.6f;

}  // namespace

zq_svc_adasdms_frame::zq_svc_adasdms_frame(osal::zq_executor* executor,
                                           std::shared_ptr<const SharedRealTimeInfo> real_time)
    : m_sExecutor(executor), m_pRealTimeInfo(std::move(real_time)) {
  ZQ_LOG_DETAIL("AlgoMng: m_sExecutor=%p , m_pRealTimeInfo %p", static_cast<void*>(m_sExecutor),
                static_cast<const void*>(m_pRealTimeInfo.get()));
  if (ZqTool::File_Exist("/appset/change30.ini")) {
    m_SpeedThreshold = kRaisedSpeedThresholdKmh;
    ZQ_LOG_DETAIL("AlgoMng:Change30");
  }
  zq_svc_param_mgr::GetInstance()->SetupEnv(false);
  zq_svc_param_mgr::CheckLutTable();
  m_LoopThread = std::thread(&zq_svc_adasdms_frame::OnEnvetLoop, this);
  ZQ_LOG_DETAIL("AlgoMng: create done");
}

zq_svc_adasdms_frame::~zq_svc_adasdms_frame() {
  ZQ_LOG_DETAIL("AlgoMng: exit farme");
  Shutdown();
  Reset_AllShm();
}

void zq_svc_adasdms_frame::StopAlgo() {
  const std::lock_guard lock(m_PauseMutex);
  m_bHostPaused = true;
  objects().PauseWarnings();
  ZQ_LOG_DETAIL("AlgoMng: stop done");
}

void zq_svc_adasdms_frame::ResumeAlgo() {
  const std::lock_guard lock(m_PauseMutex);
  m_bHostPaused = false;
  objects().ResumeAll();
  ZQ_LOG_DETAIL("AlgoMng: resume done");
}

void zq_svc_adasdms_frame::Shutdown() {
  const std::lock_guard lock(m_ShutdownMutex);
  StopEnvetLoop();
  if (!m_LayerMayRun) return;
  StopAlgo();
  UnintQmAlgo();
}

void zq_svc_adasdms_frame::StopEnvetLoop() {
  m_LoopState = kLoopEnding;
  m_LoopWakeUp.Post();
  if (m_LoopThread.joinable()) m_LoopThread.join();
}

void zq_svc_adasdms_frame::Reset_AllShm() { ZQ_LOG_DETAIL("AlgoMng: release SHM"); }

std::optional<FunctionChoice> zq_svc_adasdms_frame::Choice() const {
  const std::lock_guard lock(m_ChoiceMutex);
  return m_pAlgoSwitch;
}

void zq_svc_adasdms_frame::RefreshChoice() {
  const LockedParams params;  // keeps an older copy from overtaking a newer one
  const FunctionChoice choice = FunctionChoice::FromStore();
  const std::lock_guard lock(m_ChoiceMutex);
  if (m_InitStatus != kInitNotStarted) m_pAlgoSwitch = choice;
}

void zq_svc_adasdms_frame::RequestFirstDmsCalibration() {
  Request never = kNotRequested;
  m_FirstDmsCalibration.compare_exchange_strong(never, kRequested);
}

void zq_svc_adasdms_frame::SetProcessStatus(int camera_id, int status) {
  m_ProcessStatus[camera_id] = status == 1;
  ZQ_LOG_DETAIL("AlgoMng:Set process status CH:%d", status);
}

int zq_svc_adasdms_frame::InitQmAlgo() {
  const LockedParams params;
  const LayerPlan plan = PlanLayerStart(FunctionChoice::FromStore());
  ZqSetAdasCrossWalkType(0);
  if (!plan.has_head_model) ZqSetUsdBeltVaildDetect(0);
  ZqSetBsdCarDetect(plan.detects_cars);
  QmSetFishBsdDetectConfValue(kFisheyeConfidence);
  ZQ_LOG_DETAIL("Test: fConfValue=%f", kFisheyeConfidence);
  params->SetAlgoSwitch(&plan.switches);
  RefreshChoice();
  RemoveStrayCopies(plan.stray_copies);

  if (m_LayerMayRun) UnintQmAlgo();
  ZQ_LOG_DETAIL("AlgoMng:Will init detect");
  m_LayerMayRun = true;
  const int result = ZqObjectEventDetectInitFunc(&plan.paths, params->GetAlgoSwitch(),
                                                 params->GetAdapterAsiAlgoInitParam());
  zq_svc_param_mgr::SetupModel_Zq();

  ++initCnt;
  if (result != 0) {
    ZQ_LOG_ERROR("AlgoMng:Object event detect init error%d", initCnt);
    return -1;
  }
  ZQ_LOG_INFO("AlgoMng:Object event detect init ok...%d", initCnt);
  return 0;
}

int zq_svc_adasdms_frame::UnintQmAlgo() {
  ZQ_LOG_DETAIL("AlgoMng:unint start");
  StopLayerChannels();
  ZQ_LOG_DETAIL("AlgoMng:Detect uninit");
  ZqObjectEventDetectUnInitFunc();
  m_LayerMayRun = false;
  ZQ_LOG_DETAIL("AlgoMng:unint done");
  return 0;
}

int zq_svc_adasdms_frame::CreateAlgoInst() {
  const LockedParams params;
  CreateAlgoObjects(FunctionChoice::FromStore(), {m_pRealTimeInfo.get(), m_spDeviceSn, m_sExecutor},
                    m_Objects);
  // A pause that came before the objects holds for them from their first frame.
  const std::lock_guard lock(m_PauseMutex);
  if (m_bHostPaused) {
    m_Objects.PauseWarnings();
    ZQ_LOG_DETAIL("AlgoMng: created paused");
  }
  m_pPublished = &m_Objects;
  return 0;
}

}  // namespace zq::rpc
