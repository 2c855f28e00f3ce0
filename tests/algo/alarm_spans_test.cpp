/*
 * Checks the record of alarm times that the service sends to the host so that alarm intervals
 * outlast a restart. The tests start a driver and a cabin object, raise alarms, then count the
 * records sent or hand one back to new objects. The calendar dates the alarms, while the simulated
 * clock, set anew for a restart, measures the intervals.
 */
#include "adas_svc/algo/driver/th_dms.h"
#include "adas_svc/algo/driver/th_wrongdoing.h"
#include "adas_svc/base/byte_view.h"
#include "platform/clock_control.h"
#include "tests/algo/algo_fixture.h"

namespace test {
namespace {

constexpr uint32_t kStartTimesIndication = 36;

/// The parameter is the machine's uptime in seconds when the service starts again.
class AlarmSpans : public AlgoTest, public testing::WithParamInterface<uint64_t> {
 protected:
  AlarmSpans() {
    EditInit([](auto& init) { init.FuncProp = 2; });
    EditExt([](auto& ext) {
      ext.u8HandEnable = 1;
      ext.u8HandUpSpeed = 20;
    });
    EditWarn([](auto& warn) { warn.u8DdwUpSpeed = warn.u8DfwUpSpeed = 20; });
    SetSpeed(20);
    SetCalendar(0x00);
  }

  /// 2000-01-02, ten o'clock and some seconds.
  void SetCalendar(uint8_t bcd_seconds) {
    EditVehicle([=](tagAsiRealTimeInfo& info) {
      // The digits are BCD, so 0x20 stands for 20 seconds.
      const uint8_t time[] = {0x00, 0x01, 0x02, 0x10, 0x00, bcd_seconds};
      std::copy_n(time, 6, info.bcdTime);
    });
  }

  void StartObjects() {
    dms_ = Start<th_dms>(DATA_CHANNEL_DSM);
    cabin_ = Start<th_wrongdoing>(DATA_CHANNEL_BELT);
  }

  void Cycle() {
    dms_->OnEnvent();
    cabin_->OnEnvent();
  }

  std::unique_ptr<th_dms> dms_;
  std::unique_ptr<th_wrongdoing> cabin_;
};

TEST_P(AlarmSpans, HandedBackAfterARestartBlockForTheRestOfTheirInterval) {
  StartObjects();
  Cycle();
  Show(DATA_CHANNEL_DSM, DriverResult(EVENT_EYE_CLOSING));
  Show(DATA_CHANNEL_BELT, ResultOf(EVENT_HANDS_OFF_WHEEL));
  Cycle();
  Cycle();
  const Bytes sent = TakeIndications(kStartTimesIndication).at(0);
  ASSERT_THAT(sent, SizeIs(80));
  auto times = ReadRecord<CVemla_tagAlgoAlarmStartTime>({sent.data(), sent.size()});
  // Seconds since the start of 2000: one day and ten hours make 122,400. The time of an alarm that
  // has not sounded stays 0.
  EXPECT_EQ(times.uDfw, (24u + 10) * 3600);
  EXPECT_EQ(times.uHand, times.uDfw);
  EXPECT_EQ(times.uDca, 0u);

  // A distraction alarm in this process would leave traces that a real restart wipes.
  times.uDdw = times.uDfw;
  LockedParams()->AsiSetAlgoAlarmTimeInfo(&times);
  // With an uptime of 6 s the alarms, 20 s old by the calendar, lie before the clock's zero and
  // must block all the same.
  zq::platform::SetClock(GetParam() * 1'000'000);
  SetCalendar(0x20);
  StartObjects();
  Cycle();

  const struct {
    int channel;
    uint32_t event;
    uint32_t interval_s;
  } blocked[] = {{DATA_CHANNEL_DSM, EVENT_EYE_CLOSING, 60},
                 {DATA_CHANNEL_DSM, EVENT_HEAD_UP, 180},
                 {DATA_CHANNEL_BELT, EVENT_HANDS_OFF_WHEEL, 300}};
  uint32_t since_alarm_s = 20;
  for (const auto& c : blocked) {
    // The three handed-back times are equal, so one running age serves them all: from 20 s it
    // moves 39,999 ms and 1 more to 60 s, then on to 180 s and 300 s.
    Advance((c.interval_s - std::exchange(since_alarm_s, c.interval_s)) * 1000 - 1);
    layer.Deliver(c.channel, DriverResult(c.event));
    EXPECT_THAT(TakeAlarms(), IsEmpty()) << c.event;
    Advance(1);
    layer.Deliver(c.channel, DriverResult(c.event));
    EXPECT_THAT(TakeAlarms(), SizeIs(1)) << c.event;
  }

  Advance(50'000);  // 170 s after the distraction alarm.
  layer.Deliver(DATA_CHANNEL_DSM, DriverResult(EVENT_SWINGING_LEFT));
  EXPECT_THAT(TakeAlarms(), IsEmpty()) << "the other directions' spans are used up too";
}

// Just past the 5 s before which no frame is fed, an hour, and 60 days, whose 5,184,000,000 ms
// exceed 32 bits.
INSTANTIATE_TEST_SUITE_P(Uptime, AlarmSpans, testing::Values(6, 3600, 60 * 86'400));

TEST_F(AlarmSpans, NoFrameIsFedUntilTheCalendarCanBeTrusted) {
  zq::platform::SetClock(4'999'000);
  StartObjects();
  const Frame frame(0, 16, 8);
  // At 4.999 s neither channel is fed; the 1 ms added after the first pass makes 5 s, and both
  // are.
  for (const size_t channels_fed : {0, 2}) {
    Cycle();
    frame.OfferTo(*dms_);
    frame.OfferTo(*cabin_);
    EXPECT_THAT(layer.fed_speeds, SizeIs(channels_fed));
    Advance(1);
  }
}

TEST_F(AlarmSpans, AreSentEveryTenMinutesOrWhenTheVehicleAsks) {
  StartObjects();
  const auto records_sent = [&] {
    Cycle();
    Cycle();
    return TakeIndications(kStartTimesIndication).size();
  };
  EXPECT_EQ(records_sent(), 0u);
  const auto raise_alarm = [] {
    Advance(60'000);
    Show(DATA_CHANNEL_DSM, DriverResult(EVENT_EYE_CLOSING));
  };
  raise_alarm();
  EXPECT_EQ(records_sent(), 1u);
  raise_alarm();
  EXPECT_EQ(records_sent(), 0u);
  // With the 60 s before the second alarm, this makes the ten minutes since the first record.
  Advance(540'000);
  EXPECT_EQ(records_sent(), 1u);
  raise_alarm();
  EditVehicle([](tagAsiRealTimeInfo& info) { info.uVchStatus = 0x80; });
  EXPECT_EQ(records_sent(), 1u);
}

}  // namespace
}  // namespace test
