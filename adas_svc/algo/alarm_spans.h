#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "adas_svc/algo/alarm_filter.h"
#include "adas_svc/algo/algo_object.h"

namespace zq::rpc {

/// An algorithm object whose alarm intervals can outlast a restart of the service. It stamps each
/// alarm's calendar time into the store's start-time record and now and then sends that record to
/// the host, which hands it back at the next start. The time since then, the span, is taken off
/// the filters' intervals. All this happens only when the host asks for it (`FuncProp` 2).
class SpanKeepingAlgo : public th_zq_algo {
 public:
  using th_zq_algo::th_zq_algo;

  /// Stamps the alarms raised since the last call.
  void ProcAlgoAlarmTime() override;
  /// Gives every filter the span of its last alarm.
  void InitAlgoAlarmSpanTim() override;

 protected:
  using StartTime = uint32_t CVemla_tagAlgoAlarmStartTime::*;

  struct KeptAlarm {
    StartTime start_time;
    const char* span_label;   ///< For the log.
    const char* stamp_label;  ///< For the log.
    std::vector<zq_envet_filter*> filters;
  };

  /// Call it before frames arrive; `func_prop` is the host's.
  void KeepSpans(uint8_t func_prop, const char* log_prefix, std::vector<KeptAlarm> alarms);

  /// No frame may be fed yet, because an alarm could repeat the one before the restart.
  [[nodiscard]] bool IsWaitingForSpans() const { return m_WaitingForSpans; }

  /// Notes, on the worker, that an alarm was raised.
  void NoteAlarm(StartTime start_time);

  /// The share of the periodic cycle.
  void RunSpanSteps();

 private:
  void SendStartTimesIfDue(const tagAsiRealTimeInfo& vehicle);

  const char* m_LogPrefix = "";
  std::vector<KeptAlarm> m_Alarms;    ///< Empty unless spans are kept.
  std::atomic<uint32_t> m_Raised{0};  ///< One bit per entry of `m_Alarms`.
  std::atomic<bool> m_WaitingForSpans{false};
  bool m_StartTimesChanged = false;
  uint32_t m_LastSendMs = 0;
};

}  // namespace zq::rpc
