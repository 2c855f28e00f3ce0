// Every tick, sleep and time-out of the library goes through here, so that a host can take the
// clock over (platform/clock_control.h). Any thread. C++ only.

#pragma once

#include <cstdint>

#include "adas/export.h"

namespace zq::osal {

/// Time since the machine started. It never goes back, and tick 0 is long ago.
ADAS_API uint64_t get_tick_us64();
ADAS_API uint64_t get_tickcount64();  // ms
ADAS_API uint32_t get_tickcount32();  // ms, wrapping after 49.7 days

/// Pauses the caller for at least `ms`.
ADAS_API void sleep_ms(uint32_t ms);

ADAS_API uint32_t get_current_thread_id();

/// A counting semaphore. The library's threads wait for work, and pause between cycles, on one of
/// these: its time-out follows the clock, and a host that steps the clock can tell from it when
/// they have caught up.
class ADAS_API zq_semaphore {
 public:
  explicit zq_semaphore(uint32_t count = 0) : count_(count) {}
  zq_semaphore(const zq_semaphore&) = delete;
  zq_semaphore& operator=(const zq_semaphore&) = delete;

  /// Releases one Wait, now or later.
  void Post();
  void Wait();
  /// False when `timeout_ms` passed without a Post.
  bool Wait(uint32_t timeout_ms);

 private:
  uint32_t count_;  // guarded by the clock's lock
};

}  // namespace zq::osal
