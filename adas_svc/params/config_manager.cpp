#include "adas_svc/params/config_manager.h"

#include <algorithm>

#include "adas_svc/base/zq_tool.h"
#include "adas_svc/params/config_link.h"
#include "adas_svc/params/config_log.h"
#include "adas_svc/params/eeprom_codec.h"
#include "adas_svc/params/occlusion_config.h"
#include "adas_svc/params/param_store.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

// The image is asked for again once a connection's period to answer has passed.
constexpr uint32_t kImageRetryMs = CParamCfgMng::kNewConnectionMs;
constexpr uint32_t kInitParamsWaitMs = 10'000;
constexpr uint32_t kSettleMs = 1000;
constexpr uint32_t kCalibrationLimitMs = 5000;
// The first time-out comes at once, so the host has about 20 s.
constexpr uint32_t kInitParamsTimeouts = 3;
constexpr uint32_t kScansPerLog = 120;

void ReadMarkerFiles() {
  if (ZqTool::File_Exist("/appset/svc.ini")) {
    ZQ_LOG_DETAIL("PInit: DetailLog: Start");
    g_ParamInit_LogDetail = true;
  }
  if (ZqTool::File_Exist("/appset/speed66.ini")) {
    ZQ_LOG_DETAIL("PInit: speed66");
    g_Speed66 = true;
  }
}

/// The detector's file lies in flash, so it is rewritten only when it differs.
void ConfigureOcclusionDetector() {
  const bool high = ZqTool::File_Exist("/appset/cfgocc.ini");
  if (high) ZQ_LOG_DETAIL("PInit: OCC HIGH SENSE");
  const int sensitivity = high ? kOccHigh : kOccNormal;
  zq_svc_param_mgr::ReadOccIni();
  if (g_SigmaGT != OccSigmaOf(sensitivity)) {
    zq_svc_param_mgr::ConfigOccParam(sensitivity);
    zq_svc_param_mgr::ReadOccIni();
  }
}

}  // namespace

std::atomic<int> gEEPROM_VERSION_ID{EEP_VERSION_NONE};
std::unique_ptr<CParamCfgMng> g_pParamInit;

CParamCfgMng::CParamCfgMng() {
  m_Header.sync_seq = kNeverSynced;
  m_Timers.SetDuration(kImageRetryTimer, kImageRetryMs);
  m_Timers.SetDuration(kInitParamsTimer, kInitParamsWaitMs);
  m_Timers.SetDuration(kSettleTimer, kSettleMs);
  m_Timers.SetDuration(kAdasCalibTimer, kCalibrationLimitMs);
  m_Timers.SetDuration(kDmsCalibTimer, kCalibrationLimitMs);
}

void CParamCfgMng::Start() {
  ReadMarkerFiles();
  ConfigureOcclusionDetector();
  ZQ_LOG_DETAIL("=PInit=");
  // A load begun again keeps the time of the first: a host that connects again and again, and
  // never answers, must not hold the algorithms back for ever.
  const bool begun_again = m_bDoing && IsLoading();
  m_bDoing = true;
  SetState(State::kLoading);
  // A load begun again forgets what the host before gave it.
  m_Header = {};
  m_Header.sync_seq = kNeverSynced;
  m_Params = {};
  m_bHostImageRead = false;
  m_bMergeEverything = false;
  m_Changes = {};
  m_HostInitParams.reset();
  m_nStep_Load = LoadStep::kNotStarted;
  const uint32_t now_ms = osal::get_tickcount32();
  if (!begun_again) {
    m_FirstStartMs = now_ms;
    m_LoadUntilMs = now_ms + kLoadLimitMs;
  } else {
    // Elapsed times, so that the comparison survives the clock's wrap.
    const uint32_t given_ms = std::max(
        m_LoadUntilMs - m_FirstStartMs,
        std::min(now_ms - m_FirstStartMs + kNewConnectionMs, kLoadLimitMs + kNewConnectionMs));
    m_LoadUntilMs = m_FirstStartMs + given_ms;
  }
  ProgramDef_Load();
}

void CParamCfgMng::OnHostConnected() {
  if (IsLoading()) {
    Start();
  } else if (m_bAwaitingLateImage) {
    ZQ_LOG_INFO("PInit: EepV3: a new connection, asked for the image");
    EepData_V3_Req();
    m_Timers.UpdateTime(kImageRetryTimer);
  }
}

void CParamCfgMng::OnFinish(bool result, uint32_t error_code) {
  m_bDoing = false;
  ZQ_LOG_DETAIL("Pinit: param init done bRet=%u, nErrCode=%u", result, error_code);
}

void CParamCfgMng::SetState(State state) {
  ZQ_LOG(kLogTrace, "PInit: StateChg: %u<<%u", static_cast<unsigned>(state),
         static_cast<unsigned>(m_State));
  m_State = state;
}

void CParamCfgMng::Scan() {
  if (++m_nScans % kScansPerLog == 0) ZQ_LOG_DETAIL("PInit:scan%d", static_cast<int>(m_nScans));
  if (m_bAwaitingLateImage && !IsLoading() && m_Timers.IsTimeUp(kImageRetryTimer)) {
    EepData_V3_Req();
  }
  if (!m_bDoing) return;
  switch (m_State) {
    case State::kLoading:
      ScanLoading();
      break;
    case State::kLoaded:
      BecomeReady();
      break;
    case State::kChanged:
      Mem_To_Eep();
      SetState(State::kWritten);
      [[fallthrough]];
    case State::kWritten:  // The host's confirmation is not awaited.
      SetState(State::kSettleStart);
      [[fallthrough]];
    case State::kSettleStart:
      m_Timers.UpdateTime(kSettleTimer);
      SetState(State::kSettling);
      break;
    case State::kSettling:
      ScanSettling();
      break;
    case State::kIdle:
      break;
  }
}

void CParamCfgMng::ScanLoading() {
  if (osal::get_tickcount32() - m_FirstStartMs >= m_LoadUntilMs - m_FirstStartMs) {
    GiveUpLoading();
    return;
  }
  if (m_nStep_Load != LoadStep::kWaitInitParams) {
    if (!m_Timers.IsTimeUp(kImageRetryTimer)) return;
    if (m_nStep_Load == LoadStep::kWaitImage) {
      ZQ_LOG_INFO("PInit: EepV3: Get: timeout, retry");
    } else {
      ZQ_LOG_INFO("PInit: EepV1/V2: Get: timeout, retry (Step=%u)",
                  static_cast<unsigned>(m_nStep_Load));
    }
    AskAgain();
    return;
  }

  if (m_Timers.IsTimeUp(kInitParamsTimer)) {
    if (++m_nInitParamsTimeouts >= kInitParamsTimeouts && gEEPROM_VERSION_ID == EEP_VERSION_NONE) {
      gEEPROM_VERSION_ID = EEP_VERSION_1;
    }
    ZQ_LOG_DETAIL("PInit: MA: Init: wait");
  }
  if (gEEPROM_VERSION_ID != EEP_VERSION_NONE) MA_InitParam_Merge();
}

void CParamCfgMng::GiveUpLoading() {
  if (m_nStep_Load != LoadStep::kWaitInitParams) {
    ZQ_LOG_ERROR("PInit: no image in %u s (Step=%u)", kLoadLimitMs / 1000,
                 static_cast<unsigned>(m_nStep_Load));
    StartWithoutHostImage();
  }
  if (IsLoading()) {
    ZQ_LOG_ERROR("PInit: MA: no init param in %u s, start without", kLoadLimitMs / 1000);
    MA_InitParam_Merge();
  }
}

void CParamCfgMng::BecomeReady() {
  // A warning record that came after the merge; the algorithms may have read the old one already.
  if (TakePendingWarnParam()) {
    LockedParams()->SetAdapterAsiWarnParam(&m_Params.warn);
    m_Changes.warn = true;
  }
  SetState(State::kChanged);
  m_Changes.became_ready = true;
}

void CParamCfgMng::ScanSettling() {
  if (!m_Timers.IsTimeUp(kSettleTimer)) return;
  OnParamChange();
  if (!m_bAdasCalibRunning && !m_bDmsCalibRunning) {
    SetState(State::kIdle);
  } else if (IsAlgoCalcFinish()) {
    SetState(State::kChanged);  // The results go into the EEPROM.
  }
}

int CParamCfgMng::Mem_To_Eep() {
  if (!m_bHostImageRead) {
    // The host's EEPROM holds an image the service has not read: writing would replace it.
    ZQ_LOG_INFO("PInit: mem to eep: withheld until the host's image is read");
    return 0;
  }
  constexpr uint8_t kErased = 0xFF;
  const Cvemla_EepromDataV3 image = EepV3_Encode(m_Header, m_Params);
  const ByteView bytes = BytesOf(image);
  std::array<uint8_t, ASI_EEPROM_SIZE> eeprom;
  std::fill(std::copy(bytes.begin(), bytes.end(), eeprom.begin()), eeprom.end(), kErased);
  ZQ_LOG_DETAIL("PInit: mem to eep (Dt=Dump)");
  DumpInDetail(bytes);
  SendToHost(ASI_CAPI_SVC_REQUST_WRITE_EEP_V3, BytesOf(eeprom));
  return 1;
}

void CParamCfgMng::ParamChgNotify(ASI_NotifyReason reason) {
  const capi_tagSvcParamNotify notification = EncodeNotification(reason, m_Header, m_Params);
  LockedParams()->SetNotifyParam(&notification);
  SendToHost(ASI_CAPI_PARAM_CHANGE_IND, BytesOf(notification));
  ZQ_LOG_DETAIL("PInit: Notify: (Reason=%u,Dt=Dump)", static_cast<unsigned>(reason));
  DumpInDetail(BytesOf(notification));
}

}  // namespace zq::rpc
