#include "adas_svc/algo/alarm_filter.h"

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

TEST_F(AlarmFilter, TheExtendedCheckCountsAnewAfterItsIntervalAndHasATopSpeed) {
  filter_.Configure([](AlarmLimits& limits) { limits.min_count = 2; });
  EXPECT_EQ(ExtendedAfter(1), 3);
  EXPECT_EQ(ExtendedAfter(1, 181), 4);
  EXPECT_EQ(ExtendedAfter(1, 180), 0);
  EXPECT_EQ(ExtendedAfter(9999), 2);
  EXPECT_EQ(ExtendedAfter(1), 3);
  EXPECT_EQ(ExtendedAfter(1), 0);
}

TEST_F(AlarmFilter, AStandingClockMakesItForgetTheLastWarning) {
  EXPECT_EQ(PlainAfter(1), 0);
  EXPECT_EQ(PlainAfter(0), -1);
  EXPECT_EQ(PlainAfter(1), 0);
}

TEST_F(AlarmFilter, ARestoredSpanShortensTheFirstIntervalOnly) {
  filter_.RestoreSpan(2);
  EXPECT_EQ(PlainAfter(7999), -1);
  EXPECT_EQ(PlainAfter(1), 0);
  EXPECT_EQ(PlainAfter(9999), -1);
}

TEST_F(AlarmFilter, ASpanOfMoreThan32BitsOfMillisecondsBlocksNothing) {
  filter_.RestoreSpan(4'294'968);  // 2^32 ms and 704 more.
  EXPECT_EQ(PlainAfter(1), 0);
}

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

TEST_F(AlarmFilter, ARiseOf24KmhOrAnyFallIsNoJump) {
  zq_speed_jump_filter speed;
  for (const uint32_t kmh : {24, 48, 72, 0}) {
    speed.SetCurSpeed(kmh);
    EXPECT_FALSE(speed.IsJumping()) << kmh;
  }
  speed.SetCurSpeed(25);
  EXPECT_TRUE(speed.IsJumping());
}

}  // namespace
}  // namespace test
