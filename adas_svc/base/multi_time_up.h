#pragma once

#include <cstdint>
#include <map>

namespace zq::rpc {

/// Interval timers addressed by id, for rate-limiting periodic work. Times are milliseconds and
/// survive the wrap of the 32-bit tick. A timer comes into being when its id is first used.
/// Takes no lock.
class CMultiTimeUp {
 public:
  struct Timer {
    uint32_t duration_ms = 0;
    uint32_t stamp_ms = 0;
  };

  /// The first duration ever set also becomes the default of timers that were given none.
  void SetDuration(uint32_t id, uint32_t duration_ms);
  /// Sets the default and the duration of every existing timer.
  void SetDurationAll(uint32_t duration_ms);
  uint32_t GetDuration(uint32_t id);

  /// Restarts a timer from now.
  void UpdateTime(uint32_t id);
  void UpdateTimeAll();

  /// Makes a timer count from tick 0, which is to say from long ago.
  void Clear(uint32_t id);
  void ClearAll();

  /// True, and the timer restarts, when its duration has passed or it had none.
  bool IsTimeUp(uint32_t id);

  Timer& FindObj(uint32_t id);

 private:
  std::map<uint32_t, Timer> m_Timers;
  uint32_t m_DefaultDurationMs = 0;
};

}  // namespace zq::rpc
