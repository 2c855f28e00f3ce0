#pragma once

#include <atomic>

#include "adas_svc/algo/alarm_spans.h"
#include "adas_svc/base/host_link.h"

namespace zq::rpc {

/// The object of the cabin camera that watches the driver's conduct: no seat belt, hands off the
/// wheel, phone in hand.
class th_wrongdoing : public SpanKeepingAlgo {
 public:
  th_wrongdoing(const SharedRealTimeInfo* real_time, std::shared_ptr<std::string> serial_number,
                int data_channel, std::string name);

  /// Always 1; see `IsInited`.
  int Init(osal::zq_executor* executor);
  void OnEnvent();
  int OnYuvFrame(const uint64_t& timestamp_us, const _HD_VIDEO_FRAME* frame,
                 unsigned size) override;
  int RunSimulate() override;
  int OnExtParamChange() override;

 private:
  /// False, with nothing changed, when the host's record lacks the settings.
  bool ReadExtParams();

  static int ProcessWrdAlgResult(int channel, _ObjectTrackEventResult* result, void* user);
  void HandleResult(int channel, const _ObjectTrackEventResult& result);
  void CheckPreAlarm_XB(const _ObjectTrackEventResult& result);
  /// The result has the filter's event, its warning is due, and the speed can be trusted.
  bool IsDue(zq_envet_filter& filter, const _ObjectTrackEventResult& result, const char* label);
  /// After the phone's warning came due: a phone held left of the wheel withholds it.
  bool IsWithheldLeftOfWheel(const _ObjectTrackEventResult& result);
  void Raise(WarnAudio alarm, StartTime start_time);
  void LogResult(int channel, const _ObjectTrackEventResult& result) const;

  zq_envet_filter m_Belt{EVENT_SEAT_BELT};
  zq_envet_filter m_Hand{EVENT_HANDS_OFF_WHEEL};
  zq_envet_filter m_Phone{EVENT_PHONE};
  zq_speed_jump_filter m_SpeedJump;
  std::atomic<bool> m_PhonePreAlarmOn{false};
  std::atomic<uint8_t> m_FeedSpeedKmh{0};  ///< Below it none of the three can warn.
};

}  // namespace zq::rpc
