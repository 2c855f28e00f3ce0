// Every alarm that has an interval, from the layer's event to the host. The two that have none,
// driver presence (14) and driver change (23), are with their objects' tests.

#include <atomic>
#include <thread>

#include "adas_svc/algo/blind_spot/th_bsd.h"
#include "adas_svc/algo/body/th_overboard.h"
#include "adas_svc/algo/body/th_water_detect.h"
#include "adas_svc/algo/driver/th_dms.h"
#include "adas_svc/algo/driver/th_wrongdoing.h"
#include "adas_svc/algo/forward/th_adas.h"
#include "platform/clock.h"
#include "tests/algo/algo_fixture.h"

namespace test {
namespace {

struct Case {
  const char* name;
  int channel;
  uint32_t event;
  Alarm alarm;
  uint32_t interval_s;  ///< By the default parameters.
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"EyeClosing", DATA_CHANNEL_DSM, EVENT_EYE_CLOSING, {7}, 60},
    {"Yawn", DATA_CHANNEL_DSM, EVENT_YAWN, {7, 2}, 60},
    {"Call", DATA_CHANNEL_DSM, EVENT_CALL, {8}, 180},
    {"Smoke", DATA_CHANNEL_DSM, EVENT_SMOKE, {9}, 180},
    {"LookLeft", DATA_CHANNEL_DSM, EVENT_SWINGING_LEFT, {10, 2}, 180},
    {"LookRight", DATA_CHANNEL_DSM, EVENT_SWINGING_RIGHT, {10, 4}, 180},
    {"LookUp", DATA_CHANNEL_DSM, EVENT_HEAD_UP, {10, 8}, 180},
    {"LookDown", DATA_CHANNEL_DSM, EVENT_HEAD_DOWN, {10, 16}, 180},
    {"Absent", DATA_CHANNEL_DSM, EVENT_ABSENT_DRIVER, {11}, 3600},
    {"HandsOff", DATA_CHANNEL_BELT, EVENT_HANDS_OFF_WHEEL, {12}, 300},
    {"DriverCover", DATA_CHANNEL_DSM, EVENT_CAMERA_SHIELD, {13}, 3600},
    {"CabinBelt", DATA_CHANNEL_BELT, EVENT_SEAT_BELT, {21}, 300},
    {"NoAlignment", DATA_CHANNEL_DSM, EVENT_NO_ALIGNMENT, {26}, 3600},
    {"EyesMasked", DATA_CHANNEL_DSM, EVENT_EYES_MASKED, {27}, 30},
    {"CabinPhone", DATA_CHANNEL_BELT, EVENT_PHONE, {28}, 300},
    {"Overboard", DATA_CHANNEL_OVERBOARD, EVENT_OVERBOARD, {29}, 300},
    {"Belt", DATA_CHANNEL_DSM, EVENT_SEAT_BELT, {31}, 300},
    {"Collision", DATA_CHANNEL_ADAS, EVENT_FCW, {44}, 15},
    {"LaneLeft", DATA_CHANNEL_ADAS, EVENT_LDW_LEFT, {45, 1}, 15},
    {"LaneRight", DATA_CHANNEL_ADAS, EVENT_LDW_RIGHT, {45, 2}, 15},
    {"Headway", DATA_CHANNEL_ADAS, EVENT_HMW, {46}, 15},
    {"Pedestrian", DATA_CHANNEL_ADAS, EVENT_PCW, {47}, 60},
    {"Crosswalk", DATA_CHANNEL_ADAS, EVENT_CROSSWALK, {47, 1}, 60},
    {"CrosswalkPerson", DATA_CHANNEL_ADAS, EVENT_CROSSWALK_PERSON, {47, 2}, 60},
    {"RoadCover", DATA_CHANNEL_ADAS, EVENT_CAMERA_SHIELD, {51}, 36000},
    {"UrbanCollision", DATA_CHANNEL_ADAS, EVENT_UFCW, {79}, 60},
    {"BlindRear", DATA_CHANNEL_FISHEYE_REAR, EVENT_BSD_WARN, {97, 2}, 300},
    {"BlindLeftFront", DATA_CHANNEL_BSD_LEFT_FRONT, EVENT_BSD_WARN, {98, 2}, 300},
    {"BlindLeftRear", DATA_CHANNEL_BSD_LEFT_REAR, EVENT_BSD_WARN, {98, 2}, 300},
    {"BlindRightFront", DATA_CHANNEL_BSD_RIGHT_FRONT, EVENT_BSD_WARN, {99, 2}, 300},
    {"BlindRightRear", DATA_CHANNEL_BSD_RIGHT_REAR, EVENT_BSD_WARN, {99, 2}, 300},
    {"BlindFront", DATA_CHANNEL_FISHEYE_FRONT, EVENT_BSD_WARN, {100, 2}, 300},
    {"NoWater", DATA_CHANNEL_WATER, EVENT_ABNORMAL_INJECTNOWATER, {128}, 10},
};

class AllObjects : public AlgoTest {
 protected:
  static void SetSwitches(uint8_t on) {
    EditExt([=](auto& ext) {
      ext.u8ObEnable = ext.u8BeltEnable = ext.u8PhoneEnable = ext.u8HandEnable = on;
      ext.u8DebaEnable = ext.u8BsdEnable = on;
    });
    EditExt2([=](auto& ext2) {
      ext2.Cross.u8Enable = ext2.AdCamShi.u8Enable = ext2.u8BeltMode = on;
      ext2.AdCamShi.u8DetTime = 1;
    });
  }

  AllObjects() {
    SetSwitches(1);
    EditWarn([](auto& warn) { warn.u8DdwUpSpeed = 30; });
    adas_ = Start<th_adas>(DATA_CHANNEL_ADAS);
    dms_ = Start<th_dms>(DATA_CHANNEL_DSM);
    cabin_ = Start<th_wrongdoing>(DATA_CHANNEL_BELT);
    load_ = Start<th_overboard>(DATA_CHANNEL_OVERBOARD);
    water_ = Start<th_water_detect>(DATA_CHANNEL_WATER);
    const _BsdWarnRegion region = GetDefaultFishParam(ASI_BSD_FRONT);
    int position = 0;
    for (const int channel :
         {DATA_CHANNEL_BSD_RIGHT_FRONT, DATA_CHANNEL_BSD_LEFT_FRONT, DATA_CHANNEL_BSD_RIGHT_REAR,
          DATA_CHANNEL_BSD_LEFT_REAR, DATA_CHANNEL_FISHEYE_FRONT, DATA_CHANNEL_FISHEYE_REAR}) {
      blind_spots_.push_back(Start<th_bsd>(channel, position++));
      blind_spots_.back()->SetBsdRegion(&region);
    }
  }

  void Cycle() {
    adas_->OnEnvent();
    dms_->OnEnvent();
    cabin_->OnEnvent();
    load_->OnEnvent();
    water_->OnEnvent();
    for (const auto& blind_spot : blind_spots_) blind_spot->OnEnvent();
  }

  void NotifyParamChange() {
    adas_->OnExt2ParamChange();
    dms_->OnExtParamChange();
    dms_->OnExt2ParamChange();
    cabin_->OnExtParamChange();
    load_->OnExtParamChange();
    for (const auto& blind_spot : blind_spots_) blind_spot->OnExtParamChange();
  }

  /// A source that jumps from 10 to 40 km/h and stays there; gives the tick of the jump.
  uint64_t StepFrom10To40() {
    Advance(2000);  // Time enough for any vehicle to slow down to 10 km/h.
    SetSpeed(10);
    Cycle();
    // A sensor that has just measured anew: the vehicle cannot have reached 40 km/h since.
    Advance(40);
    ReportSpeed(11);
    Advance(40);
    ReportSpeed(10);
    Advance(40);
    const uint64_t jump_ms = zq::osal::get_tickcount64();
    SetSpeed(40);
    Cycle();
    return jump_ms;
  }

  /// One episode of the event, of at most 2.5 s.
  static void Trigger(const Case& c) {
    if (c.event == EVENT_YAWN) return Yawn();
    Result result = c.channel == DATA_CHANNEL_DSM
                        ? DriverResult(c.event)
                        : ResultOf(c.event, {Object(7, 1, 600, 400, 700, 600)});
    result.nDangerLevel = 2;
    Show(c.channel, result, 1200);
    result.nEventType = 0;
    Show(c.channel, result);
  }

  std::unique_ptr<th_adas> adas_;
  std::unique_ptr<th_dms> dms_;
  std::unique_ptr<th_wrongdoing> cabin_;
  std::unique_ptr<th_overboard> load_;
  std::unique_ptr<th_water_detect> water_;
  std::vector<std::unique_ptr<th_bsd>> blind_spots_;
};

class EveryAlarm : public AllObjects, public testing::WithParamInterface<Case> {
 protected:
  /// Triggers the event `offset_ms` after the end of the interval that began with the test.
  void TriggerAtIntervalEnd(int offset_ms) const {
    Advance(start_ms_ + GetParam().interval_s * uint64_t{1000} + offset_ms -
            zq::osal::get_tickcount64());
    Trigger(GetParam());
  }

  const uint64_t start_ms_ = zq::osal::get_tickcount64();
};

TEST_P(EveryAlarm, SoundsOncePerInterval) {
  Trigger(GetParam());
  EXPECT_THAT(TakeAlarms(), ElementsAre(GetParam().alarm));
  TriggerAtIntervalEnd(-2500);
  EXPECT_THAT(TakeAlarms(), IsEmpty());
  TriggerAtIntervalEnd(0);
  EXPECT_THAT(TakeAlarms(), ElementsAre(GetParam().alarm));
}

// A jump of the speed's source withholds every alarm for 5 s from its start while the source stays
// jumped; one that came due meanwhile has used up nothing, so the next episode warns.
TEST_P(EveryAlarm, IsWithheldDuringASpeedJumpAndUsesUpNothing) {
  // The lane departures of both sides share one history for the process, which an earlier test may
  // have left inside its interval: a warning now, or the one that refuses it, is over first.
  Trigger(GetParam());
  Advance(GetParam().interval_s * uint64_t{1000});
  TakeAlarms();
  const uint64_t jump_end_ms = StepFrom10To40() + 5000;
  while (zq::osal::get_tickcount64() < jump_end_ms) {
    Trigger(GetParam());
    Cycle();
  }
  EXPECT_THAT(TakeAlarms(), IsEmpty());
  ReportSpeed(40);  // The host's next report: the jump's value, followed for 5 s, is the speed.
  Cycle();
  Trigger(GetParam());
  EXPECT_THAT(TakeAlarms(), ElementsAre(GetParam().alarm));
}

INSTANTIATE_TEST_SUITE_P(, EveryAlarm, testing::ValuesIn(kCases),
                         testing::PrintToStringParamName());

TEST_F(AllObjects, ASpeedJumpLastsFiveSecondsOrUntilTheSpeedIsBack) {
  const uint64_t jump_ms = StepFrom10To40();
  Advance(jump_ms + 4999 - zq::osal::get_tickcount64());
  Cycle();
  layer.Deliver(DATA_CHANNEL_ADAS, ResultOf(EVENT_FCW));
  Advance(1);
  ReportSpeed(40);
  Cycle();
  layer.Deliver(DATA_CHANNEL_ADAS, ResultOf(EVENT_HMW));
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{46}));

  Advance(20'000);
  ReportSpeed(41);
  Advance(40);
  ReportSpeed(40);
  Cycle();
  Advance(40);
  ReportSpeed(90);  // A reset of the source.
  Cycle();
  layer.Deliver(DATA_CHANNEL_ADAS, ResultOf(EVENT_FCW));
  EXPECT_THAT(TakeAlarms(), IsEmpty());
  Advance(1000);
  ReportSpeed(41);  // Within reach of the speed before the jump.
  Cycle();
  layer.Deliver(DATA_CHANNEL_ADAS, ResultOf(EVENT_FCW));
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{44})) << "the jump ends with its fault";
}

TEST_F(AllObjects, TheHostCanSwitchAlarmsOffWhileTheyRun) {
  SetSwitches(0);
  NotifyParamChange();
  for (const Case& c : kCases) {
    const int id = c.alarm.id;
    const bool has_switch = id == 12 || id == 21 || (id >= 27 && id <= 31) || id == 51 ||
                            (id >= 97 && id <= 100) || c.event == EVENT_CROSSWALK_PERSON;
    Advance(200'000);
    Trigger(c);
    EXPECT_THAT(TakeAlarms(), SizeIs(has_switch ? 0 : 1)) << c.name;
  }
}

TEST_F(AllObjects, NoticesAndCyclesOnOtherThreadsLoseNoAlarm) {
  SetSpeed(20);
  Cycle();
  SetSpeed(40);
  std::atomic<bool> done{false};
  std::thread host_api([&] {
    while (!done) {
      NotifyParamChange();
      gAdasParamChanged = gDmsParamChanged = true;
    }
  });
  std::thread loop([&] {
    while (!done) Cycle();
  });
  for (const Case& c : kCases) {
    Advance(200'000);
    Trigger(c);
    EXPECT_THAT(TakeAlarms(), ElementsAre(c.alarm));
  }
  done = true;
  host_api.join();
  loop.join();
}

}  // namespace
}  // namespace test
