#include "tests/pipeline/layer_rig.h"

namespace {

using sim::Curve;

using Cabin = LayerRig;

// These channels look at every sixth frame.
constexpr double kLookS = 0.24;

TEST_F(Cabin, RaisesEachMisconductAfterItsOwnTime) {
  scene_.cabin = {1, 0, 0, 1};
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_BELT)), 0);
  Play(DATA_CHANNEL_BELT, 0, 31);
  EXPECT_NEAR(FirstTime(EVENT_HANDS_OFF_WHEEL).value_or(0), 2, kLookS);
  EXPECT_NEAR(FirstTime(EVENT_PHONE).value_or(0), 3, kLookS);
  EXPECT_NEAR(FirstTime(EVENT_SEAT_BELT).value_or(0), 30, kLookS);
  EXPECT_GT(Last().fBeltScore[2], 0.5);
}

TEST_F(Cabin, TheDriverCameraHoldsItsBeltAlarmUntilTheBeltIsOn) {
  scene_.driver.belt = Curve::During(1, 12, 0, 1);
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_DSM_BELT)), 0);
  Play(DATA_CHANNEL_DSM_BELT, 0, 12);
  EXPECT_NEAR(FirstTime(EVENT_SEAT_BELT).value_or(0), 11.2, kLookS);
  EXPECT_EQ(Last().nEventType, uint32_t{EVENT_SEAT_BELT});
  Play(DATA_CHANNEL_DSM_BELT, 12, 12.48);
  EXPECT_EQ(Last().nEventType, 0u);
}

TEST_F(Cabin, ListsHeadsToBlur) {
  scene_.figures = {{sim::Camera::kCabin, sim::Kind::kHead, 400, 300, 120, 160},
                    {sim::Camera::kCabin, sim::Kind::kHead, 900, 300, 20, 20}};
  scene_.figures[0].until_s = 1;
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_HEAD_BLUR)), 0);
  Play(DATA_CHANNEL_HEAD_BLUR, 0, kFrameS);
  ASSERT_EQ(Last().nObjectNumber, 1);
  const _ObjectInfo& head = Last().objInfo[0];
  EXPECT_NEAR(head.nLeft, 340, 5);
  EXPECT_NEAR(head.nRight, 460, 5);
  EXPECT_NEAR(head.nTop, 140, 5);
  EXPECT_NEAR(head.nBottom, 300, 5);

  Play(DATA_CHANNEL_HEAD_BLUR, 1, 1 + kFrameS);
  EXPECT_EQ(Last().nObjectNumber, 0) << "nothing is left of the last frame's map";
}

TEST_F(Cabin, CountsTheFacesAtEachOfTwoCameras) {
  for (const double x_px : {200, 500, 800}) {
    scene_.figures.push_back({sim::Camera::kFrontDoor, sim::Kind::kHead, x_px, 400, 100, 100});
  }
  scene_.figures.push_back({sim::Camera::kRearDoor, sim::Kind::kHead, 900, 300, 100, 100, 0, 1});
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_FACE_COUNT) | Flag(DATA_CHANNEL_FACE_COUNT_EXT)), 0);
  Play(DATA_CHANNEL_FACE_COUNT, 0, kFrameS);
  EXPECT_EQ(Last().nObjectNumber, 3);

  Play(DATA_CHANNEL_FACE_COUNT_EXT, 0, kFrameS);
  ASSERT_EQ(Last().nObjectNumber, 1);
  const _ObjectInfo& face = Last().objInfo[0];
  EXPECT_NEAR(face.nLeft, 850, 5);
  EXPECT_NEAR(face.nRight, 950, 5);
  // Squared in the network's pixels, which are 9 : 8, and lowered by a twentieth.
  EXPECT_NEAR(face.nBottom - face.nTop, 112, 5);
  EXPECT_NEAR((face.nTop + face.nBottom) / 2, 256, 5);

  Play(DATA_CHANNEL_FACE_COUNT_EXT, 1, 1 + kFrameS);
  EXPECT_EQ(Last().nObjectNumber, 0);
  EXPECT_EQ(Events(), 0u);
}

using Load = LayerRig;

TEST_F(Load, ReportsTheCargoBoxAfterTenSteadySeconds) {
  scene_.load.cargo_state = Curve::Step(11, 0, 2);
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_CARGO)), 0);
  Play(DATA_CHANNEL_CARGO, 0, 9.6);
  EXPECT_EQ(Last().nCargoCloseStatus, 0);
  Play(DATA_CHANNEL_CARGO, 9.6, 20);
  EXPECT_EQ(Last().nCargoCloseStatus, 1);
  Play(DATA_CHANNEL_CARGO, 20, 22);
  EXPECT_EQ(Last().nCargoCloseStatus, 2);
  EXPECT_EQ(Last().nCargoStatus, 2);
  EXPECT_EQ(Last().nCargoType, 3);
}

TEST_F(Load, ReportsAnEmptyTankAtTheFourthLook) {
  scene_.load.tank_empty = Curve::Step(0.8, 0, 1);
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_WATER)), 0);
  Play(DATA_CHANNEL_WATER, 0, 1.2);
  EXPECT_NEAR(FirstTime(EVENT_ABNORMAL_INJECTNOWATER).value_or(0), 0.8 + 3 * 0.08, 0.01);
}

}  // namespace
