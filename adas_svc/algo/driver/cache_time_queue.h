#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace zq::rpc {

/// Counts events over a sliding window of time: so many within so long make an alarm.
/// Used on one thread.
class cache_time_queue {
 public:
  /// After an alarm, events are not counted for `quiet_ms`.
  cache_time_queue(size_t threshold, uint32_t window_ms, uint32_t quiet_ms)
      : m_Threshold(threshold), m_WindowMs(window_ms), m_QuietMs(quiet_ms) {}

  /// Counts an event; true when it completes an alarm, after which counting starts anew. An alarm
  /// that the caller withholds (`may_alarm` false) uses up nothing: the events stay counted, so
  /// the next one completes it while they are within the window.
  [[nodiscard]] bool Push(uint64_t now_ms, bool may_alarm = true) {
    m_Withheld = false;
    if (m_LastAlarmMs && now_ms - *m_LastAlarmMs < m_QuietMs) return false;
    m_TicksMs.push_back(now_ms);
    if (m_TicksMs.size() < m_Threshold) return false;
    const bool complete = now_ms - m_TicksMs.front() < m_WindowMs;
    if (!complete || !may_alarm) {
      m_Withheld = complete;
      m_TicksMs.pop_front();
      return false;
    }
    m_TicksMs.clear();
    m_LastAlarmMs = now_ms;
    return true;
  }

  /// The latest event completed an alarm that the caller withheld.
  [[nodiscard]] bool withheld() const { return m_Withheld; }

  [[nodiscard]] int count() const { return static_cast<int>(m_TicksMs.size()); }

 private:
  size_t m_Threshold;
  uint32_t m_WindowMs;
  uint32_t m_QuietMs;
  std::deque<uint64_t> m_TicksMs;
  std::optional<uint64_t> m_LastAlarmMs;
  bool m_Withheld = false;
};

}  // namespace zq::rpc
