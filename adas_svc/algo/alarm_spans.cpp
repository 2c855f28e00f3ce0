#include "adas_svc/algo/alarm_spans.h"

#include <utility>

#include "adas_svc/base/host_link.h"
#include "adas_svc/base/zq_tool.h"
#include "adas_svc/params/param_store.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr uint8_t kFuncPropKeepAlarmTimes = 2;
constexpr uint32_t kSendIntervalMs = 600'000;
constexpr uint16_t kStatusSaveNow = 0x80;

/// A position comes with the satellites' time; without one the calendar gets 5 s to settle.
bool IsCalendarTrusted(const tagAsiRealTimeInfo& vehicle) {
  constexpr uint64_t kSettleMs = 5000;
  return vehicle.uLati != 0 || vehicle.uLongi != 0 || osal::get_tickcount64() >= kSettleMs;
}

}  // namespace

void SpanKeepingAlgo::KeepSpans(uint8_t func_prop, const char* log_prefix,
                                std::vector<KeptAlarm> alarms) {
  if (func_prop != kFuncPropKeepAlarmTimes) return;
  m_LogPrefix = log_prefix;
  m_Alarms = std::move(alarms);
  m_WaitingForSpans = true;
}

void SpanKeepingAlgo::NoteAlarm(StartTime start_time) {
  for (size_t i = 0; i < m_Alarms.size(); ++i) {
    if (m_Alarms[i].start_time == start_time) m_Raised |= 1u << i;
  }
}

void SpanKeepingAlgo::RunSpanSteps() {
  if (m_Alarms.empty()) return;
  const tagAsiRealTimeInfo vehicle = VehicleState();
  if (m_WaitingForSpans) {
    if (IsCalendarTrusted(vehicle)) {
      InitAlgoAlarmSpanTim();
      m_WaitingForSpans = false;
    } else {
      ZQ_LOG_INFO("%s: init algo span time not finish!!!!", m_LogPrefix);
    }
  }
  SendStartTimesIfDue(vehicle);
  ProcAlgoAlarmTime();
}

void SpanKeepingAlgo::InitAlgoAlarmSpanTim() {
  const CVemla_tagAlgoAlarmStartTime times = *LockedParams()->AsiGetAlgoAlarmTimeInfo();
  if (times.uValid != ASI_RECORD_VALID) return;
  const uint32_t now_s = ZqTool::Bcd6ToUtc(VehicleState().bcdTime);
  std::string spans;
  for (const KeptAlarm& alarm : m_Alarms) {
    const uint32_t start_s = times.*alarm.start_time;
    const uint32_t span_s = start_s != 0 && start_s < now_s ? now_s - start_s : 0;
    for (zq_envet_filter* filter : alarm.filters) filter->RestoreSpan(span_s);
    spans += ZqTool::Str_Format(" %s=%u", alarm.span_label, span_s);
  }
  ZQ_LOG_DETAIL("%s: nCurTime=%u%s", m_LogPrefix, now_s, spans.c_str());
}

void SpanKeepingAlgo::ProcAlgoAlarmTime() {
  const uint32_t raised = m_Raised.exchange(0);
  if (raised == 0) return;
  const uint32_t now_s = ZqTool::Bcd6ToUtc(VehicleState().bcdTime);
  const LockedParams store;
  CVemla_tagAlgoAlarmStartTime times = *store->AsiGetAlgoAlarmTimeInfo();
  for (size_t i = 0; i < m_Alarms.size(); ++i) {
    if ((raised >> i & 1u) == 0) continue;
    times.*m_Alarms[i].start_time = now_s;
    ZQ_LOG_DETAIL("%s: alarm %s:%u", m_LogPrefix, m_Alarms[i].stamp_label, now_s);
  }
  times.uValid = ASI_RECORD_VALID;
  store->AsiSetAlgoAlarmTimeInfo(&times);
  m_StartTimesChanged = true;
}

void SpanKeepingAlgo::SendStartTimesIfDue(const tagAsiRealTimeInfo& vehicle) {
  const uint32_t now_ms = osal::get_tickcount32();
  const bool is_due =
      now_ms - m_LastSendMs > kSendIntervalMs || vehicle.uVchStatus & kStatusSaveNow;
  if (!m_StartTimesChanged || !is_due) return;
  const SharedBytes times = ShareRecord(*LockedParams()->AsiGetAlgoAlarmTimeInfo());
  zx_server_send_capi_common_ind(ASI_CAPI_ALGO_ALARM_START_TIME, times);
  m_StartTimesChanged = false;
  m_LastSendMs = now_ms;
  ZQ_LOG_DETAIL("%s: save algo span time", m_LogPrefix);
}

}  // namespace zq::rpc
