/*
 * Drives CMultiTimeUp with a held clock, so that time moves only when a test moves it.
 */
#include "adas_svc/base/multi_time_up.h"

#include <gtest/gtest.h>

#include "platform/clock_control.h"

namespace zq::rpc {
namespace {

void HoldClockAt(uint64_t ms) {
  platform::HoldClock();
  // The clock counts in microseconds.
  platform::SetClock(ms * 1000);
}

TEST(MultiTimeUp, FiresOncePerDurationAcrossTheWrapOfTheTick) {
  // A 32-bit millisecond tick wraps 500 ms from here, halfway through the duration.
  HoldClockAt((1ULL << 32) - 500);
  CMultiTimeUp timers;
  timers.SetDuration(5, 1000);
  EXPECT_TRUE(timers.IsTimeUp(5));
  platform::AdvanceClock(999'000);
  EXPECT_FALSE(timers.IsTimeUp(5));
  platform::AdvanceClock(1000);
  EXPECT_TRUE(timers.IsTimeUp(5));
  EXPECT_FALSE(timers.IsTimeUp(5));
}

TEST(MultiTimeUp, ATimerWithoutDurationTakesTheFirstOneEverSet) {
  HoldClockAt(100'000);
  CMultiTimeUp timers;
  timers.SetDuration(1, 200);
  timers.SetDuration(2, 500);
  EXPECT_TRUE(timers.IsTimeUp(3));
  EXPECT_EQ(timers.GetDuration(3), 200U);

  timers.UpdateTimeAll();
  // Clearing makes timer 1 due at once, while timer 2 still waits from the update.
  timers.Clear(1);
  EXPECT_TRUE(timers.IsTimeUp(1));
  EXPECT_FALSE(timers.IsTimeUp(2));
  timers.SetDurationAll(0);
  EXPECT_TRUE(timers.IsTimeUp(2) && timers.IsTimeUp(2));
}

}  // namespace
}  // namespace zq::rpc
