#include "adas_svc/algo/face/th_faceid.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <utility>

#include "adas/layer.h"
#include "adas_svc/algo/driver/driver_alarm.h"
#include "adas_svc/algo/face/face_picture.h"
#include "adas_svc/algo/host_reports.h"
#include "adas_svc/params/param_store.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

// Values of the speed status.
constexpr int kStanding = 1;
constexpr int kPullingAway = 2;
constexpr int kDriveBegun = 3;

// In cycles. During the last three of an estimate the stored one is wiped.
constexpr int kEstimateCycles = 30;
constexpr int kEstimateWipeCycles = 3;
constexpr int kCyclesBetweenTries = 3;

void ApplyPercent(uint8_t percent, std::atomic<float>& threshold) {
  constexpr float kAlmostIdentical = 0.999999f;
  if (percent != 0) threshold = std::min(percent / 100.0f, kAlmostIdentical);
}

}  // namespace

th_faceid::th_faceid(const SharedRealTimeInfo* real_time,
                     std::shared_ptr<std::string> serial_number, int data_channel, std::string name)
    : th_zq_algo(real_time, std::move(serial_number), data_channel, std::move(name)),
      m_FaceChangeMode(ReadChangeMode()) {
  ZQ_LOG_DETAIL("Faceid: pp_RTInfo:%p, pp_sn: %s , m_DataChannel: %d", real_time_address(),
                this->serial_number(), nDataChannel);
  if (m_FaceChangeMode == ChangeMode::kByStoredRecord) {
    m_ChangedFace.emplace(*this, m_Frame, m_Logout, zq_svc_param_mgr::GetConfigPathRw());
  }
  ReadThresholds(true);
}

th_faceid::ChangeMode th_faceid::ReadChangeMode() {
  constexpr uint16_t kInitVersionDriverChange = 20;
  constexpr uint8_t kProDriverChange = 0x01;
  const CVemla_tagAlgoInitParam init = *LockedParams()->GetAdapterAsiAlgoInitParam();
  if (init.uValid != ASI_RECORD_VALID) {
    ZQ_LOG_ERROR("FCH:Init invalid");
    return ChangeMode::kByLogout;
  }
  if (init.uVersion < kInitVersionDriverChange) return ChangeMode::kByLogout;
  return init.Fid.uPro & kProDriverChange ? ChangeMode::kByStoredRecord : ChangeMode::kOff;
}

void th_faceid::ReadThresholds(bool at_start) {
  const CVemla_tagAlgoParamExt ext = *LockedParams()->GetAdapterAsiAlgoParamExt();
  if (ext.uVersion < ASI_EXT_VERSION_SIMILARITY) {
    ZQ_LOG_ERROR("Faceid:%s=0x%x<0x12;SimUp=%f,SimDown=%f", at_start ? "ExtVer" : "extVer",
                 ext.uVersion, m_SimilarityThdUp.load(), m_SimilarityThdDown.load());
    return;
  }
  ApplyPercent(ext.u8FaceSimUp, m_SimilarityThdUp);
  ApplyPercent(ext.u8FaceSimDown, m_SimilarityThdDown);
  ZQ_LOG_DETAIL("Faceid:%sSimUp=%f,SimDown=%f", at_start ? "" : "ext;", m_SimilarityThdUp.load(),
                m_SimilarityThdDown.load());
}

int th_faceid::OnExtParamChange() {
  ReadThresholds(false);
  return 0;
}

int th_faceid::Init(osal::zq_executor* executor) {
  m_sExecutor = executor;
  if (ZqSetFaceFeatureFuncCallbackFunc(ProcessFaceidAlgResult, AsUserPointer()) != 0) {
    ZQ_LOG_ERROR("Faceid:Set face feature callback error");
    return 0;
  }
  ZQ_LOG_DETAIL("Faceid:Set face feature callback ok");
  m_IsInited = true;
  return 1;
}

int th_faceid::ProcessFaceidAlgResult(_FACE_FEATURE_INFO* face, void* user) {
  th_faceid& self = Self<th_faceid>(user);
  if (face == nullptr) {
    ZQ_LOG_ERROR("Faceid:nullptr");
    _FACE_FEATURE_INFO missing{};
    missing.nErrorCode = kFaceMissing;
    self.m_FacefeatureCur.Post(missing);
    return 0;
  }
  const int countdown = self.m_FrontalEstimateCnt;
  if (countdown % 16 == 15 || self.m_FeatureCnt++ % 8 == 0 || self.m_DetailLog) {
    const auto [left, top, right, bottom] = face->bbox;
    ZQ_LOG_DETAIL("Faceid: ErrorCode=%d,FaceNum=%d,(%d,%d,%d,%d,%f,%f).%d,%d %u", face->nErrorCode,
                  face->nFaceNum, left, top, right, bottom, face->pitch, face->yaw, countdown,
                  self.m_FeatureCnt.load(), self.frame_count());
  }
  self.m_FacefeatureCur.Post(*face);
  return 0;
}

int th_faceid::OnYuvFrame(const uint64_t& timestamp_us, const _HD_VIDEO_FRAME* frame,
                          unsigned size) {
  m_Frame.NoteArrival();
  ReportAlive(Activity::kFaceFrame);
  const uint32_t frames_before = m_FrameCnt++;
  if (frames_before % 200 == 0) {
    ZQ_LOG_DETAIL("Faceid: +++++faceid %d+++++ vp_pts:%" PRIu64 ", pp_data:%p", frames_before,
                  timestamp_us, static_cast<const void*>(frame));
  }
  if (m_AutoIdentify) ScheduleAutoIdentify(frames_before);
  if (frame != nullptr && NeedsPictures()) m_Frame.TryStore(*frame, size);
  return 0;
}

void th_faceid::ScheduleAutoIdentify(uint32_t frame_count) {
  // In frames, at 25 a second: every half hour, with the list refreshed 20 s ahead.
  constexpr uint32_t kPeriod = 45'000;
  constexpr uint32_t kRefreshAt = 500;
  constexpr uint32_t kIdentifyAt = 1000;
  const uint32_t phase = frame_count % kPeriod;
  if (phase == kRefreshAt) {
    SetUpdateFeatureStatus(true);
    ZQ_LOG_DETAIL("Info[faceid]:SetUpdateFeatureStatus done");
  } else if (phase == kIdentifyAt) {
    StartFaceIdentify();
    ZQ_LOG_DETAIL("Info[faceid]:StartFaceIdentify done");
  }
}

bool th_faceid::NeedsPictures() const {
  return m_Identifier.IsRunning() || m_FrontalCapture.IsRunning() ||
         (m_ChangedFace && m_ChangedFace->IsRunning());
}

void th_faceid::SetSpeedStatus(int status) {
  if (m_SpeedStatus == kPullingAway && status == kDriveBegun) {
    ++m_EnterS2ToS3Cnt;
    ZQ_LOG_DETAIL("m_EnterS2ToS3Cnt %d", m_EnterS2ToS3Cnt);
  }
  m_SpeedStatus = status;
}

void th_faceid::OnEnvent() {
  ReportAlive(Activity::kFaceCycle);
  RefreshDetailLog(&CVemla_tagAlgoParamExt::uDDWAngThldLeft);
  CountDownFrontalEstimate();
  if (m_ChangedFace && m_SpeedStatus == kDriveBegun) m_ChangedFace->ShouldJudgeChange();
  BeginTask(ChooseTask());

  if (m_FeatureRequested && !m_FacefeatureCur.HasValue()) SwitchLayerFeatures(true);
  if (m_FacefeatureCur.HasValue()) {
    SwitchLayerFeatures(false);
    FaceSample sample(*m_FacefeatureCur.Take());
    OfferFeature(sample);
    m_FacefeatureCur.Take();  // One that was already on its way; nobody asked for it.
    m_FeatureRequested = false;
  }
  m_FrontalCapture.GiveUpIfUnanswered();
  if (m_FaceChangeCheck) JudgeFaceChange();
}

void th_faceid::CountDownFrontalEstimate() {
  if (m_FrontalEstimateCnt <= 0) return;
  const int cycles_left = --m_FrontalEstimateCnt;
  if (cycles_left > 0 && cycles_left <= kEstimateWipeCycles) {
    LockedParams()->SetFrontalEstimat(nullptr);
  }
}

// The two captures advance only when their turn comes, so the order matters.
th_faceid::Task th_faceid::ChooseTask() {
  if (m_FrontalCapture.IsProccessFrontalCapture()) return kTaskFrontalCapture;
  if (m_FrontalEstimateCnt > kEstimateWipeCycles) return kTaskFrontalEstimate;
  if (m_Identifier.IsRunning()) return kTaskIdentify;
  if (m_ChangedFace && m_ChangedFace->IsCacheChangedFace()) return kTaskChangedFace;
  if (m_FaceChangeMode == ChangeMode::kByLogout && m_SpeedStatus == kDriveBegun) {
    return kTaskCacheDriver;
  }
  if (m_FaceChangeMode != ChangeMode::kOff && m_SpeedStatus == kStanding) return kTaskWatchSeat;
  return kNoTask;
}

void th_faceid::BeginTask(Task task) {
  const Task previous = std::exchange(m_Task, task);
  if (task == kNoTask) {
    if (previous != kNoTask) ZQ_LOG_DETAIL("Face task end:%d", previous);
    return;
  }
  if (previous == kNoTask) {
    ZQ_LOG_DETAIL("Face task begin:%d", task);
  } else if (previous != task) {
    ZQ_LOG_DETAIL("Face task:%d->%d", previous, task);
  }
  if (task == kTaskIdentify && m_IdentifyWaitCycles > 0) {
    --m_IdentifyWaitCycles;
  } else {
    StartGetYuvFaceFeature();
  }
}

void th_faceid::SwitchLayerFeatures(bool on) {
  if (on && m_Simulated) {
    ZQ_LOG_INFO("Faceid:Not Enter get yuv face feature");
    return;
  }
  ZqGetYuvFaceFeatureFunc(on);
  if (m_SwitchCnt[on]++ % 9 == 0) {
    ZQ_LOG_DETAIL("%s GetYuvFaceFeature:%d,%d,%d", on ? "Will" : "Stop", m_SpeedStatus,
                  m_Identifier.IsRunning(), m_FrontalEstimateCnt.load());
  }
}

void th_faceid::OfferFeature(FaceSample& sample) {
  if (m_SpeedStatus == kStanding) m_Logout.CheckLogout(sample.face);
  SetCurYaw(sample.face);
  if (m_FaceChangeMode == ChangeMode::kByLogout && m_SpeedStatus == kDriveBegun &&
      m_FirstDriver.CacheFaceInfo(sample.face, m_EnterS2ToS3Cnt)) {
    StartFaceChange();
  }
  if (m_Identifier.RunFaceid(sample.face, m_SimilarityThdUp, m_FrameCnt) != 0) {
    m_IdentifyWaitCycles = kCyclesBetweenTries;
  }
  CacheFrontalEstimate(sample);
  m_FrontalCapture.CompareFaceFrontalLevel(sample);
  if (m_ChangedFace) m_ChangedFace->CacheChangedFaceProc(sample, m_SimilarityThdDown);
}

void th_faceid::SetCurYaw(const _FACE_FEATURE_INFO& face) {
  if (face.nErrorCode == kFaceOk) m_CurYaw = std::abs(face.yaw);
}

void th_faceid::CacheFrontalEstimate(FaceSample& sample) const {
  if (m_FrontalEstimateCnt <= kEstimateWipeCycles) return;
  const tagAsiDsmFrontalEstimate& estimate = sample.Frontal();
  LockedParams()->SetFrontalEstimat(&estimate);
}

void th_faceid::JudgeFaceChange() {
  m_Logout.Clear();
  ZQ_LOG_DETAIL("Faceid: m_LogoutStatus %d", m_Logout.status());
  const bool changed = m_FirstDriver.IsFaceChanged(m_SimilarityThdDown);
  ZQ_LOG_DETAIL("Faceid: ***************WARNING[faceid]:FACEID %s !!!***************",
                changed ? "CHANGED" : "NOT_CHANGED");
  if (changed) RaiseDriverAlarm(WarnAudio::kDriverChanged);
  StopFaceChange();
}

int th_faceid::UpdateAllFeatureList(const fid_All_FEATURELIST* list) {
  if (list == nullptr) {
    ZQ_LOG_ERROR("Faceid: nullptr");
    return 0;
  }
  m_Identifier.SetDrivers(*list);
  return 1;
}

void th_faceid::StartFrontalEstimate() { m_FrontalEstimateCnt = kEstimateCycles; }

int th_faceid::StartFrontalCapture() {
  const uint8_t duration_s = LockedParams()->GetFrontalCaptureParam()->uTime;
  m_FeatureCnt = 0;
  m_FrontalCapture.Start(duration_s);
  return 0;
}

int th_faceid::OnGetFaceVerify(const float* a, const float* b, float* similarity) {
  return ZqGetFaceVerifyFunc(a, b, similarity, QM_ALGORITHM_ID);
}

int th_faceid::OnYuvToJpg(const uint8_t* luma, uint16_t width, uint16_t height, CMemBlock& out) {
  if (luma == nullptr || width == 0 || height == 0) return 0;
  return EncodePicture(luma, width, height, MakeCaption(VehicleState()), out) ? 1 : 0;
}

}  // namespace zq::rpc
