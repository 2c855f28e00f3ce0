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

TEST_F(BodyCamera, RegionsGoToTheLayerOnceAfterAHundredFrames) {
  const auto load = Start<th_overboard>(DATA_CHANNEL_OVERBOARD);
  const auto door = Start<th_passenger>(DATA_CHANNEL_PASSENGER_REAR);
  const Frame frame(0, 16, 8);
  for (const auto& [frames, regions] : {std::pair{99, 0}, {1, 1}, {50, 1}}) {
    frame.OfferTo(*load, frames);
    frame.OfferTo(*door, frames);
    load->OnEnvent();
    door->OnEnvent();
    ASSERT_THAT(layer.load_regions, SizeIs(regions));
    EXPECT_THAT(layer.regions, SizeIs(regions));
  }
  EXPECT_EQ(layer.load_regions[0].tPoint[2].x, 880);
  EXPECT_EQ(layer.load_regions[0].tPoint[2].y, 660);
}

}  // namespace
}  // namespace test
