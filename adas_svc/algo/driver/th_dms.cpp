/*
 * Feeds driver camera frames to the vision layer and sets up the filters that judge its results.
 * Init creates the filters for the chosen standard, lists them with their start times for
 * KeepSpans and only then registers the result callback. OnYuvFrame decides for each frame whether
 * it is fed, and with a rear camera fitted also which camera is selected, while OnEnvent carries
 * changed settings into the filters. The camera selection lives in process-wide variables, and the
 * timer behind it is shared with the worker.
 */
#include "adas_svc/algo/driver/th_dms.h"

#include <cmath>
#include <utility>

#include "adas/layer.h"
#include "adas_svc/algo/face/th_faceid.h"
#include "adas_svc/algo/host_reports.h"
#include "adas_svc/algo/result_record.h"
#include "adas_svc/base/common_data.h"
#include "adas_svc/base/zq_tool.h"
#include "adas_svc/params/param_store.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

// The host's property bits of driver monitoring.
constexpr uint8_t kProSeparateSwingPairs = 0x01;
constexpr uint8_t kProBlinkRule = 0x02;

// The host's choice of driver camera; any other value means both in turn.
constexpr uint8_t kFrontCameraOnly = 1;
constexpr uint8_t kRearCameraOnly = 2;
constexpr uint32_t kCameraTurnMs = 10'000;

constexpr uint8_t kAlgoControlItem = 5;
constexpr uint8_t kControlDmsStarted = 4;

// Keeps the two process-wide selectors in step: CameraName and the turn in AlternateCameras read
// only the flag.
void SelectCamera(bool front) {
  g_dmsChannelType = front ? kFrontDriverCamera : kRearDriverCamera;
  DMS_CHANNEL_FRONT = front;
}

const char* CameraName() { return DMS_CHANNEL_FRONT ? "front" : "rear"; }

}  // namespace

th_dms::th_dms(const SharedRealTimeInfo* real_time, std::shared_ptr<std::string> serial_number,
               int data_channel, std::string name)
    : SpanKeepingAlgo(real_time, std::move(serial_number), data_channel, std::move(name)),
      ShowLandMarks(ZqTool::File_Exist("/appset/landmarks.ini")),
      m_HasRearCamera(LockedParams()->GetAlgoSwitch()->DmsR != 0) {
  ZQ_LOG_DETAIL("Dms: pp_RTInfo:%p, pp_sn: %s , m_DataChannel: %d ShowLandMarks=%d",
                real_time_address(), this->serial_number(), nDataChannel, ShowLandMarks);
  // The camera that an earlier object of this process left selected may no longer be fitted.
  SelectCamera(true);
  // Has to follow SelectCamera, which sets the front camera's type. This object then leaves the 0
  // alone, as AlternateCameras runs only with a rear camera.
  if (!m_HasRearCamera) g_dmsChannelType = 0;
}

int th_dms::Init(osal::zq_executor* executor) {
  const CVemla_tagAlgoInitParam init = *LockedParams()->GetAdapterAsiAlgoInitParam();
  m_SeparateSwingPairs = init.Dms.uPro & kProSeparateSwingPairs;
  m_BlinkRuleOn = init.Dms.uPro & kProBlinkRule;
  // Done before the callback is registered below, since a result may arrive from then on and needs
  // its filters.
  m_Filters.CreateFilters(standardType, m_SeparateSwingPairs);
  m_Filters.ReadLayerThresholds();
  RefreshDetailLog(&CVemla_tagAlgoParamExt::uDDWAngThldRight);

  using Times = CVemla_tagAlgoAlarmStartTime;
  DmsFilters& f = m_Filters;
  KeepSpans(init.FuncProp, "Dms",
            {{&Times::uDfw, "DfwSpanTime", "DfwStartTime", {&f.eye_closing}},
             {&Times::uDya, "DyaSpanTime", "DyaStartTime", {&f.yawn}},
             {&Times::uDdw,
              "DdwpanTime",
              "DdwStartTime",
              {&f.swing_left, &f.swing_right, &f.head_up, &f.head_down}},
             {&Times::uDca, "DcaSpanTime", "DcaStartTime", {&f.phone_call}},
             {&Times::uDsa, "DsaSpanTime", "DsaStartTime", {&f.smoking}},
             {&Times::uDcw, "DcwSpanTime", "DcwStartTime", {&f.camera_cover}},
             {&Times::uDaa, "DaaSpanTime", "DaaStartTime", {&f.driver_absent}},
             {&Times::uDeba, "DebaSpanTime", "DebaStartTime", {&f.eyes_masked}}});

  m_IsInited = RegisterResultCallback(executor, ProcessDsmAlgResult);
  ZQ_LOG(m_IsInited ? X_LOG_DETAIL : X_LOG_INFO,
         "Dms:Set result callback %s. Executor=%p,DataChannel=%d,aID=%d",
         m_IsInited ? "ok" : "error", executor_address(), nDataChannel, QM_ALGORITHM_ID);
  SendAlgoCtrlInfo(kControlDmsStarted);
  return m_IsInited ? 1 : 0;
}

void th_dms::SendAlgoCtrlInfo(uint8_t control_type) {
  ZQ_LOG_DETAIL("Algo: send ctrl type: %u", control_type);
  SendByteSetting(kAlgoControlItem, control_type);
}

int th_dms::OnYuvFrame(const uint64_t& timestamp_us, const _HD_VIDEO_FRAME* frame, unsigned size) {
  if (IsHeldByFeedSwitch(kFeedDms, "Dms:")) return 0;
  if (m_HasRearCamera) AlternateCameras();
  if (IsWaitingForSpans()) {
    if (SkipFrame()) ZQ_LOG_DETAIL("Dms:InitAlarmSpanTime=0");
    // Time spent waiting for the spans must not count as time without a driver, or the camera
    // could turn on the first frame that is fed.
    RestartCameraTimer();
    return 0;
  }
  ReportAlive(Activity::kDmsFrame);
  return FeedImage(timestamp_us, frame, size);
}

void th_dms::AlternateCameras() {
  // Read once, so that the test and the selection below agree even if the host changes its choice
  // in between.
  const uint8_t choice = g_nPlatSetDsmFrameChnl;
  // Were the tick taken first, say 5000, and the timer then restarted at 5005, the unsigned
  // difference would wrap to 4294967291 and turn the camera at once.
  const uint32_t timer_start_ms = m_CameraTimerStartMs;  // Before the tick: the worker restarts it.
  if (m_FrameCnt == 0) {
    ZQ_LOG_DETAIL("Dms:DIR=%s FrameCnt==0", CameraName());
  } else if (choice == kFrontCameraOnly || choice == kRearCameraOnly) {
    SelectCamera(choice == kFrontCameraOnly);
  } else if (osal::get_tickcount32() - timer_start_ms >= kCameraTurnMs) {
    SelectCamera(!DMS_CHANNEL_FRONT);
    ZQ_LOG_DETAIL("Dms:DIR=%s TimeUp", CameraName());
  } else {
    return;
  }
  // Reached on the first frame, under a fixed choice and after a turn. A fixed choice restarts the
  // timer with every frame, so going back to both in turn begins with a full 10 s.
  RestartCameraTimer();
}

void th_dms::RestartCameraTimer() { m_CameraTimerStartMs = osal::get_tickcount32(); }

void th_dms::OnEnvent() {
  // The order of the two tests matters: exchange clears the flag, so it may run only when the
  // filters are really configured. On other frame counts the flag stays set. Clearing it before
  // ConfigFilters means that a change made meanwhile is picked up later.
  if (m_FrameCnt % 3 == 0 && gDmsParamChanged.exchange(false)) {
    m_Filters.ConfigFilters(standardType);
  }
  RefreshDetailLog(&CVemla_tagAlgoParamExt::uDDWAngThldRight);
  FeedSpeedJump(m_SpeedJump);
  RunSpanSteps();
}

int th_dms::OnExtParamChange() {
  m_Filters.OnExtParamChange(standardType);
  return 0;
}

int th_dms::OnExt2ParamChange() {
  m_Filters.OnExt2ParamChange();
  return 0;
}

std::optional<Alg_Dms_CalibInfo> th_dms::DmsCalibration() {
  Alg_Dms_CalibInfo calibration{};
  const int result = ZqGetDsmCalibrationFunc(&calibration.fYaw, &calibration.fPitch);
  ZQ_LOG_DETAIL(
      "Dms: Calc: ret=%d m_CalibInfo.nCalibStatus:%d m_CalibInfo.fYaw: %f , m_CalibInfo.fPitch: %f",
      result, calibration.nCalibStatus, calibration.fYaw, calibration.fPitch);

  m_Filters.ReadLayerThresholds();
  const auto threshold = [this](QmEventIndex event) { return m_Filters.Threshold(event); };
  ZQ_LOG_DETAIL("Dms: cla_%f smok_%f left_%f right_%f up_%f down_%f NoAlign_%f Deba_%f Cover_%f",
                threshold(CALL_TYPE), threshold(SMOKE_TYPE), threshold(SWINGING_LEFT_TYPE),
                threshold(SWINGING_RIGHT_TYPE), threshold(HEAD_UP_TYPE), threshold(HEAD_DOWN_TYPE),
                threshold(NO_ALIGNMENT_TYPE), threshold(EYES_MASKED_TYPE),
                threshold(CAMERA_SHIELD_TYPE));
  // The thresholds above are read and logged even when the measurement failed; only the pose is
  // held back.
  if (result != 0) return std::nullopt;
  return calibration;
}

bool th_dms::GetAutoCalibStatus() const {
  constexpr float kNoAngleDeg = 0.0001f;  // An angle that was not measured is 0.
  constexpr float kLookingAheadDeg = 10.0f;
  constexpr uint8_t kManoeuvringKmh = 10;
  // Tested first, so that nothing is logged while no calibration is wanted. The limits below are
  // exclusive: a yaw of -9.5 at 11 km/h passes, 10 km/h does not.
  if (!m_AutoCalibRequested || m_pFaceid == nullptr) return false;
  const float yaw_deg = std::abs(m_pFaceid->GetCurYaw());
  const uint8_t speed_kmh = SpeedKmh();
  ZQ_LOG_DETAIL("Dms: fYaw %f , speed %d", yaw_deg, speed_kmh);
  return yaw_deg > kNoAngleDeg && yaw_deg < kLookingAheadDeg && speed_kmh > kManoeuvringKmh;
}

int th_dms::RunSimulate() {
  constexpr uint32_t kDriverEventBits = 14;  // From smoking to head down.
  const uint32_t frames = m_FrameCnt;
  if (frames % 60 == 13) {
    const uint32_t turn = frames / 60;
    // Frame 13 gives turn 0 and smoking, frame 73 the next bit, and frame 853, turn 14, smoking
    // again. The remainder is taken before the shift.
    const uint32_t event = uint32_t{EVENT_SMOKE} << turn % kDriverEventBits;
    HandleResult(nDataChannel, MakeSyntheticResult(turn, event, kFaceClass));
  }
  return 0;
}

}  // namespace zq::rpc
