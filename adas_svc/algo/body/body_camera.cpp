/*
 * Holds the steps that the body cameras' objects share: registering the kind's result callback,
 * feeding frames, telling when the region is due and making simulated results. A derived class
 * supplies its Kind, whose callback gets the object back through the user pointer. OnYuvFrame
 * builds up the delivery time that TakeRegionTurn tests, and TakeRegionTurn also needs a
 * successful registration.
 */
#include "adas_svc/algo/body/body_camera.h"

#include <utility>

#include "adas/layer.h"
#include "adas_svc/algo/host_reports.h"
#include "adas_svc/algo/result_record.h"
#include "platform/log.h"

namespace zq::rpc {

BodyCameraAlgo::BodyCameraAlgo(const Kind& kind, const SharedRealTimeInfo* real_time,
                               std::shared_ptr<std::string> serial_number, int data_channel,
                               std::string name)
    : th_zq_algo(real_time, std::move(serial_number), data_channel, std::move(name)),
      m_Kind(kind) {}

void BodyCameraAlgo::LogConstruction() const {
  ZQ_LOG_INFO("%s pp_RTInfo:%p , pp_sn: %s , m_DataChannel: %d", m_Kind.log_prefix,
              real_time_address(), serial_number(), nDataChannel);
}

int BodyCameraAlgo::Subscribe(osal::zq_executor* executor) {
  m_IsInited = RegisterResultCallback(executor, m_Kind.callback);
  ZQ_LOG_INFO("%sSet alg result callback %s. Executor=%p,DataChannel=%d,aID=%d", m_Kind.log_prefix,
              m_IsInited ? "ok" : "error", executor_address(), nDataChannel, QM_ALGORITHM_ID);
  return m_IsInited ? 1 : 0;
}

int BodyCameraAlgo::OnYuvFrame(const uint64_t& timestamp_us, const _HD_VIDEO_FRAME* frame,
                               unsigned size) {
  ReportAlive(Activity::kBodyCameraFrame);
  m_Delivery.Note(timestamp_us);
  return FeedImage(timestamp_us, frame, size);
}

bool BodyCameraAlgo::TakeRegionTurn() {
  // The flag is set only when all three conditions allow it, so a call that comes too early or
  // before registration does not use up the one turn. The wait is 100 * 40 ms = 4000 ms of
  // delivery.
  if (m_RegionSent || m_Delivery.delivered_ms() < kDeliveryBeforeRegionMs || !m_IsInited) {
    return false;
  }
  m_RegionSent = true;
  return true;
}

// The channels take turns, 2 s apart.
int BodyCameraAlgo::RunSimulate() {
  const uint32_t frames = m_FrameCnt;
  // Channel 3 gives 3 * 50 % 500 = 150, so it acts when the frame count is 150, 650, 1150 and so
  // on. Channel 13 gives 650 % 500 = 150 and shares that slot.
  if (!m_Simulated || frames % 500 != static_cast<uint32_t>(nDataChannel) * 50 % 500) return 0;
  _ObjectTrackEventResult result = MakeSyntheticResult(frames, m_Kind.simulated_event, 1);
  // The kind's own callback is called with this object as its user pointer, so a simulated result
  // takes the same path as one from the layer.
  m_Kind.callback(nDataChannel, &result, AsUserPointer());
  ZQ_LOG_DETAIL("%s", m_Kind.simulated_text);
  return 0;
}

}  // namespace zq::rpc
