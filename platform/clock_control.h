// For a host that plays recorded or simulated time. The library never includes this. C++ only.

#pragma once

#include <cstdint>

#include "adas/export.h"

namespace zq::platform {

/// Sets the present tick. Only before the library starts may that be an earlier one.
ADAS_API void SetClock(uint64_t tick_us);

/// From now on the clock runs `rate` times as fast as real time. 0 holds it.
ADAS_API void SetClockRate(double rate);
inline void HoldClock() { SetClockRate(0); }

/// Moves the clock on at once, ending every sleep and time-out that falls due.
ADAS_API void AdvanceClock(uint64_t us);

/// Waits until every other thread that was woken from a sleep or a semaphore has come to its next
/// one, has ended, or is an executor back in its loop. False after `real_timeout_ms`, and at once
/// when the process had no thread-specific key left to count busy threads with.
ADAS_API bool WaitUntilIdle(uint32_t real_timeout_ms);

/// Waits until at least `count` threads are in a sleep or a timed wait. False after
/// `real_timeout_ms`.
ADAS_API bool WaitForSleepers(int count, uint32_t real_timeout_ms);

}  // namespace zq::platform
