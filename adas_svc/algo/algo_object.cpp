#include "adas_svc/algo/algo_object.h"

#include <algorithm>
#include <cinttypes>
#include <utility>

#include "adas/judged_speed_entry.h"
#include "adas/layer.h"
#include "adas_svc/algo/alarm_filter.h"
#include "adas_svc/algo/delivery_time.h"
#include "adas_svc/algo/host_reports.h"
#include "adas_svc/algo/shared_flags.h"
#include "adas_svc/base/file_util.h"
#include "adas_svc/base/zq_tool.h"
#include "adas_svc/params/param_store.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

// The status a paused object logs when it refuses a frame.
constexpr int kPausedStatus = 6;

// The host's thread is held to the camera's period (kFeedFramePeriodMs). The layer times its
// windows by the frames' stamps, not by this pace.
constexpr uint64_t kFramePeriodMs = kFeedFramePeriodMs;

/// Two frames from about 48 s after the start are kept, for checking a camera's installation.
bool IsCheckFrame(uint32_t frames_before) { return frames_before == 1197 || frames_before == 1198; }

void SaveImageRaw(const _HD_VIDEO_FRAME& frame, unsigned size, int channel) {
  if (frame.vir_addr == nullptr) return;
  if (!platform::MakeDirectories("/var/run/pic")) ZQ_LOG_ERROR("Create /var/run/pic failed");
  const std::string path = ZqTool::Str_Format("/var/run/pic/NV12_channel_check_%d_%" PRIu64 ".raw",
                                              channel, frame.count);
  if (!WriteFile(path, static_cast<int>(size), frame.vir_addr)) {
    ZQ_LOG_ERROR("Create /var/run/pic/NV12_channel_check_%d.raw failed", channel);
  }
}

/// A frame stamped in the future has a huge unsigned age, and like a late one is not delayed.
void Pace(uint64_t timestamp_us) {
  const uint64_t age_ms = osal::get_tickcount64() - timestamp_us / 1000;
  if (age_ms > 0 && age_ms < kFramePeriodMs) {
    osal::sleep_ms(static_cast<uint32_t>(kFramePeriodMs - age_ms));
  }
}

}  // namespace

th_zq_algo::th_zq_algo(const SharedRealTimeInfo* real_time,
                       std::shared_ptr<std::string> serial_number, int data_channel,
                       std::string name)
    : nDataChannel(data_channel),
      m_pRTInfo(real_time),
      m_spSerialNumber(std::move(serial_number)),
      m_Name(std::move(name)) {
  ZQ_LOG_DETAIL("pp_RTInfo:%p , pp_sn: %s , chan: %d , name: %s", real_time_address(),
                this->serial_number(), nDataChannel, m_Name.c_str());
  ZQ_LOG_DETAIL("t7 Simulated %d", m_Simulated.load());
}

void th_zq_algo::SetAlgoFrame(uint8_t id, uint8_t frame_rate, const std::string& name) {
  ZQ_LOG_DETAIL("%s: 0x%x set Frame:%u", name.c_str(), id, frame_rate);
  SendByteSetting(id, frame_rate);
}

void th_zq_algo::SetWaterMask(uint8_t type) {
  m_OverlayType = type;
  m_OverlayOn = type != 0;
}

int th_zq_algo::FeedImage(uint64_t timestamp_us, const _HD_VIDEO_FRAME* frame, unsigned size) {
  if (IsPaused()) {
    ZQ_LOG_INFO("m_RunStatus=%d, nDataChannel=%d", kPausedStatus, nDataChannel);
    return -1;
  }
  if (frame == nullptr || size == 0) {
    ZQ_LOG_INFO("pp_data=%p, vp_len=%u, nDataChannel=%d", static_cast<const void*>(frame), size,
                nDataChannel);
    return -2;
  }
  PrintFps(m_CollectRate, "collect", 0);
  const uint32_t frames_before = m_FrameCnt++;
  if (IsCheckFrame(frames_before)) SaveImageRaw(*frame, size, nDataChannel);
  const int result = HandToLayer(*frame, frames_before + 1);
  Pace(timestamp_us);

  m_RunStatus = kFeeding;
  return result;
}

int th_zq_algo::HandToLayer(const _HD_VIDEO_FRAME& frame, uint32_t frame_count) {
  const uint8_t speed_kmh = SpeedKmh();
  _CarInfoInput car_info{};
  car_info.fVelocity = speed_kmh;
  // Before the feed: the frame's result may come before the feed returns.
  m_FedSpeeds.Note(frame, speed_kmh);

  const uint64_t start_ms = osal::get_tickcount64();
  int result = -1;
  if (m_Simulated) {
    RunSimulate();
  } else {
    // The speed is the model's already: the layer takes it as it is, not holding it again.
    result = vehicle::FeedJudgedFrame(static_cast<unsigned>(nDataChannel), &frame, &car_info,
                                      QM_ALGORITHM_ID);
  }
  NoteFeedCost(osal::get_tickcount64() - start_ms, frame_count);

  if (result == 0) {
    ++m_FedTotal;
    PrintFps(m_FeedRate, "feed", QM_ALGORITHM_ID);
  } else if (frame_count % 200 == 10) {
    ZQ_LOG_ERROR("Algo[%s] nDataChannel:%d feed error %d,aId=%d", m_Name.c_str(), nDataChannel,
                 static_cast<int>(frame_count), QM_ALGORITHM_ID);
  }
  if (frame_count % 200 == 1) ZQ_LOG_DETAIL("m_pRTInfo->uSpeed: %d km/h", speed_kmh);
  return result;
}

void th_zq_algo::NoteFeedCost(uint64_t cost_ms, uint32_t frame_count) {
  const std::lock_guard lock(m_StatisticsMutex);
  if (cost_ms > m_FeedCost.max_ms) {
    m_FeedCost.max_ms = cost_ms;
    ZQ_LOG_DETAIL("m_FeedCostMax %" PRIu64 ", lcost %" PRIu64, m_FeedCost.max_ms, cost_ms);
  }
  if (cost_ms > kFramePeriodMs) ++m_FeedCost.overtime_count;
  m_FeedCost.total_ms += cost_ms;
  if (frame_count % 2000 == 6) {
    ZQ_LOG_DETAIL("algo[%s] Feed info Avg cost %f ms Max %d ms, overtime cnt %" PRIu64,
                  m_Name.c_str(), static_cast<double>(m_FeedCost.total_ms) / 1000.0,
                  static_cast<int>(m_FeedCost.max_ms), m_FeedCost.overtime_count);
    m_FeedCost = {};
  }
}

void th_zq_algo::PrintFps(RateMeter& meter, const char* kind, int algorithm_id) {
  constexpr uint32_t kEventsPerReport = 200;
  const std::lock_guard lock(m_StatisticsMutex);
  const uint64_t now_ms = osal::get_tickcount64();
  if (meter.start_ms == 0) {
    meter.start_ms = now_ms;
    return;
  }
  if (++meter.count < kEventsPerReport) return;

  const uint64_t elapsed_s = std::max<uint64_t>((now_ms - meter.start_ms) / 1000, 1);
  const double rate = meter.count / static_cast<double>(elapsed_s);
  const char* camera = "";
  if (nDataChannel == DATA_CHANNEL_DSM) camera = DMS_CHANNEL_FRONT ? " front" : " rear";
  ZQ_LOG_DETAIL("+++++++++++++++++%s %s frameRate=%.2f/s algo%d%s", m_Name.c_str(), kind, rate,
                algorithm_id, camera);
  meter = {0, now_ms};
}

bool th_zq_algo::IsHeldByFeedSwitch(FeedAlgoType type, const char* log_prefix) {
  if (zq_Algo_Feed_Switch::GetInstance()->IsFed(type)) return false;
  if (SkipFrame()) ZQ_LOG_INFO("%sSpeed=%u not feed", log_prefix, SpeedKmh());
  return true;
}

bool th_zq_algo::RegisterResultCallback(osal::zq_executor* executor, QmAlgResultFunc callback) {
  m_sExecutor = executor;
  return ZqSetAlgResultFuncCallbackFunc(nDataChannel, callback, AsUserPointer(), QM_ALGORITHM_ID) ==
         0;
}

uint8_t th_zq_algo::SpeedOfResult(const _ObjectTrackEventResult& result) const {
  return m_FedSpeeds.Of(result.nFrameId, result.nTimeStamp).value_or(SpeedKmh());
}

bool th_zq_algo::AdmitResult(int algorithm_id) {
  PrintFps(m_ResultRate, "result", algorithm_id);
  ++m_ResultCnt;
  if (!m_IsInited) return false;
  ++m_ResultTotal;
  return true;
}

void th_zq_algo::RefreshDetailLog(uint8_t CVemla_tagAlgoParamExt::*angle) {
  constexpr uint8_t kLargestAngleDeg = 90;
  m_DetailLog = LockedParams()->GetAdapterAsiAlgoParamExt()->*angle > kLargestAngleDeg;
}

void th_zq_algo::FeedSpeedJump(zq_speed_jump_filter& filter) const {
  if (m_pRTInfo == nullptr) return;
  filter.SetCurSpeed(m_pRTInfo->ReportedSpeedKmh().value_or(0), m_pRTInfo->SpeedJumping());
}

tagAsiRealTimeInfo th_zq_algo::VehicleState() const {
  return m_pRTInfo != nullptr ? m_pRTInfo->Get() : tagAsiRealTimeInfo{};
}

const char* th_zq_algo::serial_number() const {
  return m_spSerialNumber ? m_spSerialNumber->c_str() : "";
}

}  // namespace zq::rpc
