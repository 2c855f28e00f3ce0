#include "adas_svc/algo/alarm_filter.h"

#include <utility>

#include "adas/layer_types.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

// Refusals of the plain and the distraction check.
constexpr int kSuppressed = -1;
constexpr int kTooSlow = 1;
constexpr int kOtherEvent = 5;

// Further refusals of the extended checks.
constexpr int kExtOtherEvent = -1;
constexpr int kExtInsideInterval = 2;
constexpr int kExtTooFew = 3;
constexpr int kExtTooFast = 4;

/// What all filters of the process share. Its mutex is taken after a filter's own.
struct SharedHistory {
  std::mutex mutex;
  bool DDWFirstHasWarned = false;
  bool SwingLRFirstHasWarned = false;
  bool SwingUDFirstHasWarned = false;
  bool s_ldwFirstHasWarned = false;
  uint64_t m_sLdwTimetickPre = 0;

  bool& DistractionFlag(uint32_t event, bool separate_pairs) {
    if (!separate_pairs) return DDWFirstHasWarned;
    const bool is_nod = event == EVENT_HEAD_UP || event == EVENT_HEAD_DOWN;
    return is_nod ? SwingUDFirstHasWarned : SwingLRFirstHasWarned;
  }
};

SharedHistory g_Shared;

}  // namespace

zq_envet_filter::zq_envet_filter(uint32_t event, uint32_t interval_ms) : m_Event(event) {
  m_Limits.interval_ms = interval_ms;
}

AlarmLimits zq_envet_filter::limits() const {
  const std::lock_guard lock(m_Mutex);
  return m_Limits;
}

void zq_envet_filter::SetIntervalAndMinSpeed(uint32_t interval_ms, uint32_t min_speed_kmh) {
  const std::lock_guard lock(m_Mutex);
  m_Limits.interval_ms = interval_ms;
  m_Limits.min_speed_kmh = min_speed_kmh;
}

void zq_envet_filter::SetEnable(uint8_t enable) {
  const std::lock_guard lock(m_Mutex);
  m_Limits.enable = enable;
}

int zq_envet_filter::GetWarnEnvent(uint32_t event, uint32_t speed_kmh, int tag) {
  const std::lock_guard lock(m_Mutex);
  m_Undo.reset();
  if (!Matches(event)) return kOtherEvent;
  const uint64_t now_ms = osal::get_tickcount64();
  const int verdict = JudgePlain(m_Warned, speed_kmh, now_ms);
  if (verdict == kWarn) m_Warned = true;
  GuardClock(tag, ":", now_ms);
  return verdict;
}

int zq_envet_filter::GetWarnEnventExt(uint32_t event, uint32_t speed_kmh, int tag) {
  const std::lock_guard lock(m_Mutex);
  m_Undo.reset();
  if (!Matches(event)) return kExtOtherEvent;
  const uint64_t now_ms = osal::get_tickcount64();
  const int verdict = JudgeExtended(m_WarnedExt, m_LastWarningMs, speed_kmh, now_ms);
  if (verdict == kWarn) m_WarnedExt = true;
  GuardClock(tag, "", now_ms);
  return verdict;
}

int zq_envet_filter::GetWarnEnventDDW(uint32_t event, uint32_t speed_kmh, uint64_t* warn_time_ms) {
  const std::lock_guard lock(m_Mutex);
  m_Undo.reset();
  if (!Matches(event)) return kSuppressed;
  const std::lock_guard shared_lock(g_Shared.mutex);
  const uint64_t now_ms = osal::get_tickcount64();
  bool& group_has_warned = g_Shared.DistractionFlag(event, m_Limits.separate_swing_pairs);
  const int verdict = JudgePlain(group_has_warned || m_Warned, speed_kmh, now_ms);
  if (verdict == kWarn) {
    NoteSharedHistory(group_has_warned);
    group_has_warned = true;
    *warn_time_ms = now_ms;
  }
  return verdict;
}

int zq_envet_filter::GetWarnEnventLdwExt(uint32_t event, uint32_t speed_kmh) {
  const std::lock_guard lock(m_Mutex);
  m_Undo.reset();
  if (!Matches(event)) return kExtOtherEvent;
  const std::lock_guard shared_lock(g_Shared.mutex);
  const uint64_t now_ms = osal::get_tickcount64();
  const int verdict =
      JudgeExtended(g_Shared.s_ldwFirstHasWarned, g_Shared.m_sLdwTimetickPre, speed_kmh, now_ms);
  if (verdict == kWarn) {
    NoteSharedHistory(g_Shared.s_ldwFirstHasWarned, &g_Shared.m_sLdwTimetickPre);
    g_Shared.s_ldwFirstHasWarned = true;
    g_Shared.m_sLdwTimetickPre = now_ms;
  }
  return verdict;
}

bool zq_envet_filter::GetHeldWarnEnvent(uint32_t event, uint32_t speed_kmh) {
  const std::lock_guard lock(m_Mutex);
  m_Undo.reset();
  if (event != m_Event) {
    m_Held.running = false;
    return false;
  }
  if (speed_kmh < m_Limits.min_speed_kmh || speed_kmh > m_Limits.max_speed_kmh) return false;
  const uint64_t now_ms = osal::get_tickcount64();
  if (!m_Held.HasLasted(now_ms, m_Limits.hold_ms)) return false;
  if (m_Warned && InsideInterval(m_LastWarningMs, now_ms)) return false;
  NoteWarning(now_ms);
  m_Warned = true;
  return true;
}

bool zq_envet_filter::GetPreWarnEnvent(uint32_t event, uint32_t speed_kmh) {
  const std::lock_guard lock(m_Mutex);
  if (event == 0 || event != m_Event) {
    m_PreAlarm.running = false;
    return false;
  }
  if (speed_kmh < m_Limits.min_speed_kmh) return false;
  const uint64_t now_ms = osal::get_tickcount64();
  if (!m_PreAlarm.HasLasted(now_ms, m_Limits.pre_alarm_hold_ms)) return false;
  if (m_PreAlarmFired && now_ms - m_LastPreAlarmMs < m_Limits.pre_alarm_interval_ms) return false;
  m_PreAlarmFired = true;
  m_LastPreAlarmMs = now_ms;
  return true;
}

bool zq_envet_filter::CheckWarnEvent(uint32_t masked_event) {
  const std::lock_guard lock(m_Mutex);
  m_RunFired = false;
  if (masked_event != 0 && masked_event == m_Event) {
    m_MissRun = 0;
    m_RunFired = ++m_HitRun == m_Limits.trigger_frames;
    return m_RunFired;
  }
  if (++m_MissRun >= m_Limits.miss_tolerance) m_HitRun = 0;
  return false;
}

bool zq_envet_filter::AcceptEpisode(uint32_t speed_kmh) {
  const std::lock_guard lock(m_Mutex);
  if (m_Warned && InsideInterval(m_LastWarningMs, osal::get_tickcount64())) return false;
  if (speed_kmh < m_Limits.min_speed_kmh) return false;
  m_Warned = true;
  m_SpanOffsetMs = 0;
  return true;
}

void zq_envet_filter::RestartInterval() {
  const std::lock_guard lock(m_Mutex);
  m_LastWarningMs = osal::get_tickcount64();
}

void zq_envet_filter::ShareWarning(uint64_t warn_time_ms) {
  const std::lock_guard lock(m_Mutex);
  m_LastWarningMs = warn_time_ms;
  m_SpanOffsetMs = 0;
}

void zq_envet_filter::RestoreSpan(uint32_t span_s) {
  const std::lock_guard lock(m_Mutex);
  const uint64_t span_ms = uint64_t{span_s} * 1000;
  m_SpanOffsetMs = span_ms <= m_Limits.interval_ms ? span_ms : 0;
  if (m_SpanOffsetMs == 0) return;
  m_LastWarningMs = osal::get_tickcount64();
  m_Warned = true;
  m_WarnedExt = true;
}

bool zq_envet_filter::Withdraw() {
  const std::lock_guard lock(m_Mutex);
  if (!m_Undo) return false;
  const Undo undo = *std::exchange(m_Undo, std::nullopt);
  m_Warned = undo.warned;
  m_WarnedExt = undo.warned_ext;
  m_LastWarningMs = undo.last_warning_ms;
  m_SpanOffsetMs = undo.span_offset_ms;
  m_Count = undo.count;
  if (undo.shared_flag != nullptr) {
    const std::lock_guard shared_lock(g_Shared.mutex);
    *undo.shared_flag = undo.shared_flag_was;
    if (undo.shared_time_ms != nullptr) *undo.shared_time_ms = undo.shared_time_was_ms;
  }
  // The run is open again: its next frame fires the trigger.
  if (m_RunFired && m_Limits.trigger_frames > 0) m_HitRun = m_Limits.trigger_frames - 1;
  m_Withheld = true;
  return !m_WithheldBefore;
}

bool zq_envet_filter::Episode::HasLasted(uint64_t now_ms, uint32_t hold_ms) {
  if (!running) start_ms = now_ms;
  running = true;
  return now_ms - start_ms >= hold_ms;
}

bool zq_envet_filter::InsideInterval(uint64_t last_warning_ms, uint64_t now_ms) const {
  return now_ms - last_warning_ms + m_SpanOffsetMs < m_Limits.interval_ms;
}

bool zq_envet_filter::Matches(uint32_t event) {
  if (event != m_Event) m_Count = 0;
  return event == m_Event;
}

int zq_envet_filter::JudgePlain(bool has_warned, uint32_t speed_kmh, uint64_t now_ms) {
  ++m_Count;
  if (has_warned && InsideInterval(m_LastWarningMs, now_ms)) return kSuppressed;
  if (m_Count < m_Limits.min_count) return kSuppressed;
  if (speed_kmh < m_Limits.min_speed_kmh) {
    ReopenRunAfterSpeedRefusal();
    return kTooSlow;
  }
  NoteWarning(now_ms);
  return kWarn;
}

int zq_envet_filter::JudgeExtended(bool has_warned, uint64_t last_warning_ms, uint32_t speed_kmh,
                                   uint64_t now_ms) {
  if (has_warned && InsideInterval(last_warning_ms, now_ms)) {
    m_Count = 0;
    return kExtInsideInterval;
  }
  if (++m_Count < m_Limits.min_count) return kExtTooFew;
  if (speed_kmh < m_Limits.min_speed_kmh || speed_kmh > m_Limits.max_speed_kmh) {
    ReopenRunAfterSpeedRefusal();
    return speed_kmh < m_Limits.min_speed_kmh ? kTooSlow : kExtTooFast;
  }
  NoteWarning(now_ms);
  return kWarn;
}

void zq_envet_filter::NoteWarning(uint64_t now_ms) {
  m_Undo = Undo{m_Warned, m_WarnedExt, m_LastWarningMs, m_SpanOffsetMs, m_Count};
  m_WithheldBefore = std::exchange(m_Withheld, false);
  m_LastWarningMs = now_ms;
  m_Count = 0;
  m_SpanOffsetMs = 0;
}

void zq_envet_filter::ReopenRunAfterSpeedRefusal() {
  if (m_RunFired && m_Limits.trigger_frames > 0) m_HitRun = m_Limits.trigger_frames - 1;
}

void zq_envet_filter::NoteSharedHistory(bool& has_warned, uint64_t* last_warning_ms) {
  if (!m_Undo) return;
  m_Undo->shared_flag = &has_warned;
  m_Undo->shared_flag_was = has_warned;
  m_Undo->shared_time_ms = last_warning_ms;
  if (last_warning_ms != nullptr) m_Undo->shared_time_was_ms = *last_warning_ms;
}

// A clock that stands still or runs backwards would hold the interval open for good, so the last
// warning is forgotten: one warning too many is better than none ever again.
void zq_envet_filter::GuardClock(int tag, const char* tag_separator, uint64_t now_ms) {
  if (m_PreviousCallMs < now_ms) {
    m_PreviousCallMs = now_ms;
    return;
  }
  ZQ_LOG_ERROR("%d%sTime Diff zero:cur=%u,pre=%u,intervalTime=%u,warnSpeed=%u", tag, tag_separator,
               static_cast<uint32_t>(now_ms), static_cast<uint32_t>(m_LastWarningMs),
               m_Limits.interval_ms, m_Limits.min_speed_kmh);
  m_LastWarningMs = 0;
  m_PreviousCallMs = 0;
}

void zq_speed_jump_filter::SetCurSpeed(uint32_t speed_kmh, bool jumping) {
  const uint32_t now_ms = osal::get_tickcount32();
  if (jumping && !m_Jumping) {
    ZQ_LOG_INFO("SpeedJump: StartTick=%u Curspeed=%u LastSpeed=%u", now_ms, speed_kmh,
                m_LastSpeedKmh);
  } else if (!jumping && m_Jumping) {
    ZQ_LOG_INFO("SpeedNormal: EndTick=%u Curspeed=%u LastSpeed=%u", now_ms, speed_kmh,
                m_LastSpeedKmh);
  }
  m_Jumping = jumping;
  m_LastSpeedKmh = speed_kmh;
}

}  // namespace zq::rpc
