/*
 * Sounds a warning when the layer reports an overboard load. Frames are fed only from the minimum
 * speed on; results come back to ProcessObdAlgResult, which hands admitted ones with the overboard
 * event to JudgeOverboard. There the alarm filter, the enable setting and the speed jump filter
 * decide in turn whether the audio plays. OnEnvent sends the region once and keeps the jump filter
 * supplied. Interval, minimum speed and enable live in m_Filter, which the frame side and the
 * result side both read.
 */
#include "adas_svc/algo/body/th_overboard.h"

#include <iterator>
#include <utility>

#include "adas/layer.h"
#include "adas_svc/algo/host_reports.h"
#include "adas_svc/algo/result_record.h"
#include "adas_svc/params/param_store.h"
#include "adas_svc/params/record_rules.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

// These two limits hold until ReadExtParams finds a host record new enough to replace them. The
// interval is 3 minutes.
constexpr uint32_t kDefaultIntervalMs = 180'000;
constexpr uint32_t kDefaultMinSpeedKmh = 30;

void LogResult(int channel, const _ObjectTrackEventResult& result) {
  ZQ_LOG_DETAIL(
      "Ob: ProcessObdAlgResult nDataChannel=%d,nFrameId=%d,nObjectNumber=%d,nEventType=%x,"
      "nDangerLevel=%d\n",
      channel, result.nFrameId, result.nObjectNumber, result.nEventType, result.nDangerLevel);
  for (const _ObjectInfo& object : ObjectsOf(result)) {
    ZQ_LOG_DETAIL("Ob: pObjectTrackEventResult->objInfo[i].nDetectType=%d\n", object.nDetectType);
    ZQ_LOG_DETAIL("Ob: nLeft=%d,nTop=%d,nRight=%d,nBottom=%d\n", object.nLeft, object.nTop,
                  object.nRight, object.nBottom);
  }
}

}  // namespace

th_overboard::th_overboard(const SharedRealTimeInfo* real_time,
                           std::shared_ptr<std::string> serial_number, int data_channel,
                           std::string name)
    : BodyCameraAlgo({"Ob:", EVENT_OVERBOARD, "Ob: RunSimulate done", ProcessObdAlgResult},
                     real_time, std::move(serial_number), data_channel, std::move(name)) {
  // The defaults must go in first: ReadExtParams leaves the filter alone when the host's record is
  // too old, and in the other order the defaults would overwrite the host's settings.
  m_Filter.SetIntervalAndMinSpeed(kDefaultIntervalMs, kDefaultMinSpeedKmh);
  ReadExtParams();
  const AlarmLimits limits = m_Filter.limits();
  ZQ_LOG_DETAIL("Ob: pp_RTInfo:%p,pp_sn:%s,m_DataChannel:%d,Enable:%u,DuaTime:%u,UpSpeed:%u",
                real_time_address(), this->serial_number(), nDataChannel, limits.enable,
                limits.interval_ms, limits.min_speed_kmh);
}

int th_overboard::Init(osal::zq_executor* executor) {
  m_IsInited = RegisterResultCallback(executor, ProcessObdAlgResult);
  ZQ_LOG_INFO("Ob:Set alg result callback %s. m_sExecutor=%p,aID=%d", m_IsInited ? "ok" : "error",
              executor_address(), QM_ALGORITHM_ID);
  return m_IsInited ? 1 : 0;
}

bool th_overboard::ReadExtParams() {
  const LockedParams store;
  const CVemla_tagAlgoParamExt& ext = *store->GetAdapterAsiAlgoParamExt();
  // The version is tested before the overboard fields are read, because an older record does not
  // carry them.
  if (ext.uVersion < ASI_EXT_VERSION_EVENTS) return false;
  // The host states the interval in seconds, while the filter takes milliseconds.
  m_Filter.SetIntervalAndMinSpeed(HostSecondsToMs(ext.u16ObDuaTime), ext.u8ObUpSpeed);
  m_Filter.SetEnable(ext.u8ObEnable);
  return true;
}

int th_overboard::OnExtParamChange() {
  if (!ReadExtParams()) return 0;
  const AlarmLimits limits = m_Filter.limits();
  ZQ_LOG_DETAIL("Ob: on ExtParam Change nEnable=%u DuaTime=%u UpSpeed=%u", limits.enable,
                limits.interval_ms, limits.min_speed_kmh);
  return 0;
}

int th_overboard::OnYuvFrame(const uint64_t& timestamp_us, const _HD_VIDEO_FRAME* frame,
                             unsigned size) {
  ReportAlive(Activity::kOverboardFrame);
  // Noted ahead of the speed test, so that the wait for the region also runs while the vehicle
  // stands or drives slowly and no frame is fed.
  m_Delivery.Note(timestamp_us);
  const AlarmLimits limits = m_Filter.limits();
  const uint8_t speed_kmh = SpeedKmh();
  // The limit itself is included: with the default of 30, a frame at 29 km/h is dropped and one at
  // 30 km/h is fed.
  if (speed_kmh >= limits.min_speed_kmh) return FeedImage(timestamp_us, frame, size);
  if (SkipFrame(29)) {
    ZQ_LOG_DETAIL("Ob:Speed=%u < %u enable: %u", speed_kmh, limits.min_speed_kmh, limits.enable);
  }
  return 0;
}

void th_overboard::OnEnvent() {
  if (TakeRegionTurn()) Calibrate();
  RefreshDetailLog(&CVemla_tagAlgoParamExt::uDDWAngThldLeft);
  FeedSpeedJump(m_SpeedJump);
}

int th_overboard::Calibrate() {
  // The LockedParams temporary ends with this statement. The region is a copy, so the store is no
  // longer held during the call to the layer and the logging.
  const _OverBoardWarnRegion region = OverboardRegion(*LockedParams()->GetAdapterAsiOverloadParm());
  const int result = ZqSetOverBoardWarnRegionFunc(&region);
  const auto& p = region.tPoint;
  ZQ_LOG_DETAIL("Ob region:%d,%d %d,%d %d,%d %d,%d", p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y,
                p[3].x, p[3].y);
  if (result != 0) ZQ_LOG_ERROR("Ob:ret=%d, the region in force stays", result);
  ZQ_LOG_DETAIL("Ob:ret=%d", result);
  return result;
}

int th_overboard::ProcessObdAlgResult(int channel, _ObjectTrackEventResult* result, void* user) {
  th_overboard& self = Self<th_overboard>(user);
  if (result == nullptr) return 0;
  // Logged ahead of AdmitResult, so the detail log also shows results that are then turned down.
  if (self.m_DetailLog) LogResult(channel, *result);
  // AdmitResult stands first, so it sees each non-null result, with or without the event. `&`
  // binds tighter than `&&`: the event is tested as a bit and may come together with others.
  if (self.AdmitResult() && result->nEventType & EVENT_OVERBOARD) {
    ZQ_LOG_DETAIL("Ob: pPrivData: %p,nDataChannel %d", user, channel);
    self.JudgeOverboard(self.SpeedOfResult(*result));
  }
  return 0;
}

void th_overboard::JudgeOverboard(uint32_t speed_kmh) {
  // The filter is asked first, and the checks below take its warning back with Withdraw. A further
  // reason to stay silent has to do the same before it returns, or the interval would count from a
  // warning that was not heard.
  if (m_Filter.GetWarnEnvent(EVENT_OVERBOARD, speed_kmh, 0) != zq_envet_filter::kWarn) return;
  // Withheld, the warning uses up nothing and comes once allowed, if the load is still out.
  if (!m_Filter.IsEnabled()) {
    m_Filter.Withdraw();
    return;
  }
  if (m_SpeedJump.IsJumping()) {
    if (m_Filter.Withdraw()) {
      ZQ_LOG_INFO("Ob: *****WARNING[overboard]:OVERBOARD but speed abnormal discard!!!!!");
    }
    return;
  }
  ZQ_LOG_DETAIL("Ob: *****WARNING[overboard]:OVERBOARD");
  zq_play_audio(WarnAudio::kOverboard, 0, 0);
}

}  // namespace zq::rpc
