/*
 * Asks zq_envet_filter for warnings on a clock that the tests move by hand, and checks which
 * observations are let through. The plain and extended checks answer 0 when a warning is due and a
 * reason otherwise. Asking is itself an observation that can change the count and the interval,
 * and Withdraw takes back a warning just given.
 */
#include "adas_svc/algo/alarm_filter.h"

#include <functional>

#include "tests/algo/algo_fixture.h"

namespace test {
namespace {

class AlarmFilter : public AlgoTest {
 protected:
  static constexpr uint32_t kEvent = 0x4;

  int PlainAfter(uint64_t ms, uint32_t speed_kmh = 50) {
    Advance(ms);
    return filter_.GetWarnEnvent(kEvent, speed_kmh, 0);
  }
  int ExtendedAfter(uint64_t ms, uint32_t speed_kmh = 50) {
    Advance(ms);
    return filter_.GetWarnEnventExt(kEvent, speed_kmh, 0);
  }

  zq_envet_filter filter_{kEvent, 10'000};
};

// The refusal at 9999 ms still counts as the first of two, so the next call, at 10,000 ms, is due
// at once. A speed of 30 meets the minimum of 30, while 29 fails it.
TEST_F(AlarmFilter, ThePlainCheckKeepsCountingWhileItRefuses) {
  filter_.Configure([](AlarmLimits& limits) {
    limits.min_count = 2;
    limits.min_speed_kmh = 30;
  });
  EXPECT_EQ(PlainAfter(1), -1);
  EXPECT_EQ(filter_.GetWarnEnvent(0x8, 50, 0), 5);
  EXPECT_EQ(PlainAfter(1), -1) << "another event restarts the count";
  EXPECT_EQ(PlainAfter(1, 29), 1);
  EXPECT_EQ(PlainAfter(1, 30), 0);
  EXPECT_EQ(PlainAfter(9999), -1);
  EXPECT_EQ(PlainAfter(1, 250), 0);
}

// Refusal 2, inside the interval, adds nothing to the count: the call at 10,000 ms is the first of
// two and gives 3, and the one after it is due.
TEST_F(AlarmFilter, TheExtendedCheckCountsAnewAfterItsIntervalAndHasATopSpeed) {
  filter_.Configure([](AlarmLimits& limits) { limits.min_count = 2; });
  EXPECT_EQ(ExtendedAfter(1), 3);
  EXPECT_EQ(ExtendedAfter(1, 181), 4);
  EXPECT_EQ(ExtendedAfter(1, 180), 0);
  EXPECT_EQ(ExtendedAfter(9999), 2);
  EXPECT_EQ(ExtendedAfter(1), 3);
  EXPECT_EQ(ExtendedAfter(1), 0);
}

// The second call comes at the same tick as the warning. It is refused but drops the record, so 1
// ms later a warning is due again.
TEST_F(AlarmFilter, AStandingClockMakesItForgetTheLastWarning) {
  EXPECT_EQ(PlainAfter(1), 0);
  EXPECT_EQ(PlainAfter(0), -1);
  EXPECT_EQ(PlainAfter(1), 0);
}

// Two of the ten seconds count as over, which leaves 8000 ms; the warning given then starts a full
// interval.
TEST_F(AlarmFilter, ARestoredSpanShortensTheFirstIntervalOnly) {
  filter_.RestoreSpan(2);
  EXPECT_EQ(PlainAfter(7999), -1);
  EXPECT_EQ(PlainAfter(1), 0);
  EXPECT_EQ(PlainAfter(9999), -1);
}

TEST_F(AlarmFilter, ASpanOfMoreThan32BitsOfMillisecondsBlocksNothing) {
  filter_.RestoreSpan(4'294'968);  // 2^32 ms and 704 more.
  // Cut to 32 bits, the span would be 704 ms and leave 9296 ms to wait.
  EXPECT_EQ(PlainAfter(1), 0);
}

// Seen from second 0, the event is held for 3 s and due at 3, then at 13. The gap at 22 starts the
// hold again at 23, so 26 takes the place of 23.
TEST_F(AlarmFilter, APreAlarmWaitsForItsHoldAndThenRepeats) {
  filter_.Configure([](AlarmLimits& limits) {
    limits.pre_alarm_hold_ms = 3000;
    limits.pre_alarm_interval_ms = 10'000;
  });
  std::vector<int> due_at_s;
  for (int second = 0; second < 30; ++second, Advance(1000)) {
    const bool gap = second == 22;
    if (filter_.GetPreWarnEnvent(gap ? 0 : kEvent, 50)) due_at_s.push_back(second);
  }
  EXPECT_THAT(due_at_s, ElementsAre(3, 13, 26));
}

// A warning that its owner withholds (a doubtful speed, a standing vehicle) is due again on the
// next observation, with its interval, its count and its run of frames as they were; once raised,
// it starts its interval.
TEST_F(AlarmFilter, AWithdrawnWarningIsDueAgainOnTheNextObservation) {
  zq_envet_filter extended{kEvent, 10'000}, lane{kEvent, 10'000}, held{kEvent, 10'000},
      run{kEvent, 10'000};
  const struct {
    const char* what;
    zq_envet_filter& filter;
    uint32_t min_count;
    std::function<bool()> is_due;
  } checks[] = {
      {"plain", filter_, 2, [&] { return filter_.GetWarnEnvent(kEvent, 50, 0) == 0; }},
      {"extended", extended, 2, [&] { return extended.GetWarnEnventExt(kEvent, 50, 0) == 0; }},
      {"lane, whose history both sides share", lane, 2,
       [&] { return lane.GetWarnEnventLdwExt(kEvent, 50) == 0; }},
      {"held", held, 1, [&] { return held.GetHeldWarnEnvent(kEvent, 50); }},
      {"frame trigger", run, 1,
       [&] { return run.CheckWarnEvent(kEvent) && run.GetWarnEnventExt(kEvent, 50, 0) == 0; }},
  };
  for (const auto& check : checks) {
    check.filter.Configure([&](AlarmLimits& limits) { limits.min_count = check.min_count; });
    Advance(20'000);
    if (check.min_count > 1) {
      EXPECT_FALSE(check.is_due()) << check.what;
    }
    for (int i = 0; i < 3; ++i) {
      Advance(40);
      EXPECT_TRUE(check.is_due()) << check.what << ", after " << i << " withheld";
      check.filter.Withdraw();
    }
    Advance(40);
    EXPECT_TRUE(check.is_due()) << check.what << ", raised";
    Advance(40);
    EXPECT_FALSE(check.is_due()) << check.what << ", inside the interval";
  }
}

TEST_F(AlarmFilter, TheFirstOfARowOfWithheldWarningsIsTold) {
  const auto due = [&] {
    Advance(40);
    return filter_.GetWarnEnvent(kEvent, 50, 0) == 0;
  };
  ASSERT_TRUE(due());
  EXPECT_TRUE(filter_.Withdraw());
  ASSERT_TRUE(due());
  EXPECT_FALSE(filter_.Withdraw());
  ASSERT_TRUE(due());  // raised
  // Outlasts the interval of the raised warning, which also ended the row of withheld ones.
  Advance(10'000);
  ASSERT_TRUE(due());
  EXPECT_TRUE(filter_.Withdraw()) << "the first after one that was raised";
  EXPECT_EQ(filter_.GetWarnEnvent(0x8, 50, 0), 5);
  EXPECT_FALSE(filter_.Withdraw()) << "nothing to take back after a refusal";
}

}  // namespace
}  // namespace test
