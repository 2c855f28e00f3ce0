#include "adas_svc/algo/blind_spot/th_bsd.h"
#include "adas_svc/algo/body/th_cargo.h"
#include "adas_svc/algo/body/th_overboard.h"
#include "adas_svc/algo/body/th_passenger.h"
#include "adas_svc/algo/body/th_water_detect.h"
#include "tests/algo/algo_fixture.h"
#include "tests/support/own_process.h"

namespace test {
namespace {

class BodyCamera : public AlgoTest {
 protected:
  static void Count(int channel, int boarded, int alighted) {
    Result result = ResultOf(0);
    result.nPassOnNum = boarded;
    result.nPassOffNum = alighted;
    layer.Deliver(channel, result);
  }
};

TEST_F(BodyCamera, TheEmptyTankWarnsAtRestToo) {
  const auto water = Start<th_water_detect>(DATA_CHANNEL_WATER);
  SetSpeed(0);
  Show(DATA_CHANNEL_WATER, ResultOf(EVENT_ABNORMAL_INJECTNOWATER));
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{128}));
}

TEST_F(BodyCamera, TheCargoStateIsSentWhenItChanges) {
  const auto cargo = Start<th_cargo>(DATA_CHANNEL_CARGO);
  Result state = ResultOf(0);
  Show(DATA_CHANNEL_CARGO, state);
  state.nCargoStatus = state.nCargoLiftStatus = 1;
  state.nCargoCloseStatus = 2;
  state.nCargoType = 4;
  Show(DATA_CHANNEL_CARGO, state, 200);
  Bytes expected = {0, 1, 1, 2, 1, 4};
  expected.resize(18);
  EXPECT_THAT(TakeIndications(141), ElementsAre(expected));
}

TEST_F(BodyCamera, QuickChangesAtBothDoorsMakeOneReport) {
  const auto front = Start<th_passenger>(DATA_CHANNEL_PASSENGER_FRONT);
  const auto rear = Start<th_passenger>(DATA_CHANNEL_PASSENGER_REAR);
  Count(DATA_CHANNEL_PASSENGER_FRONT, 1, 0);
  Advance(899);
  Count(DATA_CHANNEL_PASSENGER_FRONT, 300, 2);
  Count(DATA_CHANNEL_PASSENGER_REAR, 3, 4);
  EXPECT_THAT(TakeIndications(221), IsEmpty());
  for (int i = 0; i < 2; ++i, Advance(1000)) {
    Advance(1);
    Count(DATA_CHANNEL_PASSENGER_REAR, 3, 4);
  }
  EXPECT_THAT(TakeIndications(221), ElementsAre(Bytes{0, 0, 0, 0, 44, 1, 2, 0, 3, 0, 4, 0}));
}

// The first door camera of a process asks for the frame rate, so these run in a process of their
// own.
TEST_F(BodyCamera, TheDoorsAskOnceForTheFullRateBesideTwoOtherCameras) {
  RunInOwnProcess([&] {
    EditInit([](auto& init) { init.Adas.uOn = init.Dms.uOn = init.WaterTank.uOn = 1; });
    Start<th_passenger>(DATA_CHANNEL_PASSENGER_FRONT);  // Version 21 has no water tank.
    Start<th_passenger>(DATA_CHANNEL_PASSENGER_REAR);
    EXPECT_THAT(TakeIndications(61), ElementsAre(Bytes{1, 1, 0, 0, 4, 0, 1, 0, 25, 0, 0, 0}));
  });
}

TEST_F(BodyCamera, TheDoorsAskForHalfTheRateBesideTheSurroundView) {
  RunInOwnProcess([&] {
    EditInit([](auto& init) { init.Fusion360.uOn = 1; });
    Start<th_passenger>(DATA_CHANNEL_PASSENGER_FRONT);
    EXPECT_THAT(TakeIndications(61), ElementsAre(Bytes{1, 1, 0, 0, 4, 0, 1, 0, 12, 0, 0, 0}));
  });
}

// A camera's region goes to the layer once, when the camera has delivered for the time that 100
// frames take at 25 a second: 4 s of its stamps, whatever its rate. Stamps that stand still count
// each frame as a 25th of a second; a pause counts at most 1 s.
TEST_F(BodyCamera, RegionsGoToTheLayerOnceTheCameraHasDeliveredFor4s) {
  struct Frames {
    int count;
    uint64_t step_us;
    bool regions;  // after them
  };
  struct Case {
    const char* name;
    std::vector<Frames> frames;
  };
  const Case cases[] = {
      {"stamps of 0", {{99, 0, false}, {1, 0, true}, {50, 0, true}}},
      {"25 a second", {{99, 40'000, false}, {1, 40'000, true}}},
      {"12 a second", {{48, 83'333, false}, {1, 83'333, true}}},
      {"6 a second", {{24, 166'667, false}, {1, 166'667, true}}},
      {"a pause of 1 min",
       {{10, 40'000, false}, {1, 60'000'000, false}, {64, 40'000, false}, {1, 40'000, true}}},
      {"a clock that steps back", {{50, 40'000, false}, {1, 0, false}, {49, 40'000, true}}},
  };
  const Frame frame(0, 16, 8);
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    layer.regions.clear();
    layer.load_regions.clear();
    const auto load = Start<th_overboard>(DATA_CHANNEL_OVERBOARD);
    const auto door = Start<th_passenger>(DATA_CHANNEL_PASSENGER_REAR);
    const auto bsd = Start<th_bsd>(DATA_CHANNEL_BSD_RIGHT_REAR, ASI_BSD_RIGHT_REAR);
    uint64_t stamp_us = 1'000'000;
    for (const Frames& frames : test_case.frames) {
      for (int i = 0; i < frames.count; ++i) {
        // A step of 0 is a stamp of 0: throughout, or once, as a clock set back.
        stamp_us = frames.step_us == 0 ? 0 : stamp_us + frames.step_us;
        for (th_zq_algo* object :
             {static_cast<th_zq_algo*>(load.get()), static_cast<th_zq_algo*>(door.get()),
              static_cast<th_zq_algo*>(bsd.get())}) {
          object->OnYuvFrame(stamp_us, &frame.descriptor,
                             static_cast<unsigned>(frame.pixels.size()));
        }
      }
      load->OnEnvent();
      door->OnEnvent();
      bsd->OnEnvent();
      const size_t regions = frames.regions ? 1 : 0;
      ASSERT_THAT(layer.load_regions, SizeIs(regions));
      EXPECT_EQ(layer.regions.count(DATA_CHANNEL_PASSENGER_REAR), regions);
      EXPECT_EQ(layer.regions.count(DATA_CHANNEL_BSD_RIGHT_REAR), regions);
    }
  }
  EXPECT_EQ(layer.load_regions[0].tPoint[2].x, 880);
  EXPECT_EQ(layer.load_regions[0].tPoint[2].y, 660);
}

}  // namespace
}  // namespace test
