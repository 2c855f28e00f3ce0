#include "adas/imu.h"
#include "platform/clock_control.h"
#include "platform/files.h"
#include "sim/scene/device_files.h"
#include "src/forward/warn/warn_config.h"
#include "tests/pipeline/layer_rig.h"

namespace {

constexpr int kChannel = DATA_CHANNEL_ADAS;

// The time base of lane and forward tracking.
constexpr double kStepS = 0.12;

// The default rig: 1800 pixels of focal length, 1.42 m above the road.
constexpr _CameraCalibration kInstallation = {4500, 1800, 0, 1695, 755, 1420, 5.4f, 0.003f, 0, 0};

class Forward : public LayerRig {
 protected:
  Forward() { zq::platform::SetClockRate(1000); }  // A calibration pauses for a second.

  // Where the last lane record has a line at an image row, checked against the pinhole.
  void ExpectLineAt(int slot, double x_m) {
    ASSERT_TRUE(lanes_);
    ASSERT_EQ(lanes_->nLaneId[slot], slot);
    ASSERT_GT(lanes_->nPointCount[slot], 0);
    const int middle = lanes_->nPointCount[slot] / 2;
    const double below_horizon = lanes_->nPointY[slot][middle] - 360;
    EXPECT_NEAR(lanes_->nPointX[slot][middle], 640 + x_m / 1.42 * below_horizon, 12);
  }
};

TEST_F(Forward, WarnsOfAStoppedCar) {
  scene_.speed_kmh = 36;
  scene_.road_users = {{sim::Kind::kCar, 60}};
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 0, 5.4, kStepS);

  // The car is reached at 6 s, and the warning is due 2.4 s before.
  EXPECT_EQ(Events() & ~(EVENT_HMW | EVENT_UFCW), uint32_t{EVENT_FCW});
  EXPECT_NEAR(FirstTime(EVENT_FCW).value_or(0), 3.65, 0.35);

  ASSERT_GE(Last().nObjectNumber, 1);
  const _ObjectInfo& car = Last().objInfo[0];
  EXPECT_EQ(Last().nMainObjectId, car.nId);
  EXPECT_EQ(car.nDetectType, 2);
  EXPECT_NEAR(car.fDistance, 60 - 10 * 5.28, 0.6);
  EXPECT_NEAR((car.nLeft + car.nRight) / 2, 640, 6);
}

// Close up, the eager warning counts with 1 s whatever the time to collision is.
TEST_F(Forward, ReportsTheMeasuredTimeToCollisionWhateverTheSensitivity) {
  scene_.speed_kmh = 18;
  scene_.road_users = {{sim::Kind::kCar, 35}};
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  _EventWarnParamConfig params;
  QmGetEventWarnParamConfig(&params);
  params.fFcwVel = 10;
  QmSetEventWarnParamConfig(&params);
  QmSetFcwWarnSensitivity(qm::forward::kFcwEager);
  Play(kChannel, 0, 4.56, kStepS);
  EXPECT_TRUE(FirstTime(EVENT_FCW));
  EXPECT_NEAR(Last().objInfo[0].fTtc, 35.0 / 5 - 4.44, 0.4);
}

TEST_F(Forward, WarnsOfADriftOverASolidLine) {
  scene_.speed_kmh = 80;
  scene_.x_m = {{2.4, 0}, {6, -1.2}};
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 0, 2.4, kStepS);
  EXPECT_EQ(Events(), 0u);
  ExpectLineAt(1, -1.75);
  ExpectLineAt(2, 1.75);
  EXPECT_EQ(lanes_->nLaneId[0], -1);
  EXPECT_NEAR(Last().fLeftLineDist, 0.85, 0.1);

  // The left side is on the line at 4.95 s, and 0.35 m beyond it at 6 s.
  Play(kChannel, 2.4, 6, kStepS);
  EXPECT_GT(FirstTime(EVENT_LDW_LEFT).value_or(0), 4.95);
  EXPECT_EQ(Events(), uint32_t{EVENT_LDW_LEFT | EVENT_ABNORMAL_SOLIDLINECHANGE});
}

// After a stop the vehicle may be anywhere. In IMU mode no lane is found until the sensor has seen
// the vehicle stand still, so a start may not report the lines of the drive before it meanwhile.
TEST_F(Forward, AStartInImuModeReportsNoLineOfTheDriveBeforeIt) {
  scene_.speed_kmh = 80;
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 0, 1.2, kStepS);
  ExpectLineAt(1, -1.75);
  StopAll();

  QmInitialImuData();  // No sample has come since: the sensor is not ready.
  QmSetImuFlag(1);
  lanes_.reset();
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 1.2, 1.8, kStepS);
  ASSERT_TRUE(lanes_);
  for (int slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(lanes_->nLaneId[slot], -1) << slot;
    EXPECT_EQ(lanes_->nPointCount[slot], 0) << slot;
  }
}

// The forward detection does not run the sign classifier.
TEST_F(Forward, ASignThatWasNotReadIsNeitherALimitNorAnObstacle) {
  scene_.speed_kmh = 50;
  scene_.road_users = {{sim::Kind::kSign, 45, 0, 1}};
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 0, 2.4, kStepS);
  ASSERT_EQ(delivered_.size(), 20u);
  for (const Delivered& call : delivered_) {
    EXPECT_EQ(call.result.fSpeedLimit, 0);
    EXPECT_EQ(call.result.nObjectNumber, 0);
  }
  EXPECT_EQ(Events(), 0u);
}

TEST_F(Forward, ACalibrationStartsAStageThatHadNoSettingsFile) {
  scene_.speed_kmh = 60;
  zq::platform::RemovePath(config_.szPathName[QM_PATH_ADAS_SETTINGS]);
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 0, 1.2, kStepS);
  EXPECT_EQ(lanes_->nPointCount[1], 0);
  EXPECT_EQ(Events(), 0u);

  _CameraCalibration on_the_road = kInstallation;
  on_the_road.fCameraHeight = 1;
  EXPECT_EQ(QmCameraCalibration(&on_the_road), -1) << "the stage cannot run with it";

  const _CalibrationPoint vanishing = {640, 360};
  ASSERT_EQ(QmSetVanishPoint(&vanishing), 0);
  ASSERT_EQ(QmCameraCalibration(&kInstallation), 0);
  Play(kChannel, 1.2, 3.6, kStepS);
  ExpectLineAt(1, -1.75);
  ExpectLineAt(2, 1.75);
  EXPECT_EQ(QmGetSelfCalibrationStatus(), 0);
}

TEST_F(Forward, AFailedCalibrationPausesTheChannelUntilOneSucceeds) {
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  _CameraCalibration camera = kInstallation;
  camera.fCarWidth = 2001;
  camera.fRefCenter = 150;
  _CalibrationPoint on_one_row[5] = {{100, 600}, {300, 600}, {900, 600}, {1100, 600}};
  EXPECT_EQ(QmManualCameraCalibration(&camera, on_one_row), -1);
  EXPECT_EQ(Offer(kChannel, 0), -1);

  // Two lines through (660, 340).
  _CalibrationPoint marks[5] = {{360, 640}, {510, 490}, {810, 490}, {960, 640}};
  ASSERT_EQ(QmManualCameraCalibration(&camera, marks), 0);
  EXPECT_EQ(Offer(kChannel, 0), 0);
  _CalibrationPoint stored;
  ASSERT_EQ(QmGetVanishPoint(&stored), 0);
  for (const _CalibrationPoint point : {marks[4], stored}) {
    EXPECT_NEAR(point.x, 660, 2);
    EXPECT_NEAR(point.y, 340, 2);
  }

  _CameraCalibration read{};
  ASSERT_EQ(QmGetCameraCalibrationInfo(&read), 0);
  EXPECT_EQ(read.fCarWidth, 2001);
  EXPECT_EQ(read.fRefCenter, 150);
  EXPECT_EQ(read.fRefTop, 1695);
  EXPECT_EQ(read.fCameraHeight, 1420);
  EXPECT_NEAR(read.fCameraFocus, 5.4, 2e-3);
  EXPECT_NEAR(read.fCameraDx, 0.003, 2e-6);
}

TEST_F(Forward, DoesNotStartWithUnusableSettings) {
  sim::WriteDeviceFile(config_.szPathName[QM_PATH_ADAS_SETTINGS], std::string(208, '\0'));
  EXPECT_EQ(Start(Flag(kChannel)), -1);
  EXPECT_EQ(Offer(kChannel, 0), -1);
}

// A settings file may hold any int as the vanishing point; one far outside every picture is no
// camera's, and the forward channel does not start on it.
TEST_F(Forward, RefusesSettingsWhoseVanishingPointLiesFarOutsideThePicture) {
  struct Case {
    _QM_POINT vanishing;
    int start;
  };
  for (const Case c : {Case{{320, 180}, 0}, Case{{320, -180}, 0}, Case{{320, INT32_MIN + 1}, -1},
                       Case{{320, INT32_MAX}, -1}, Case{{INT32_MAX, 180}, -1}}) {
    SCOPED_TRACE(testing::Message() << c.vanishing.x << ", " << c.vanishing.y);
    _QM_SETTINGS settings = sim::FactorySettings(scene_.rig);
    settings.ptVanishing = c.vanishing;
    sim::WriteDeviceFile(config_.szPathName[QM_PATH_ADAS_SETTINGS],
                         {reinterpret_cast<const char*>(&settings), sizeof settings});
    EXPECT_EQ(Start(Flag(kChannel)), c.start);
    StopAll();
  }
}

TEST_F(Forward, ProjectsTheDistanceLine) {
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  _LinePoint line;
  ASSERT_EQ(QmGetDistanceLine(&line, 17000, 3000), 0);
  EXPECT_NEAR(line.ptBegin.x, 640 - 1800 * 1.5 / 17, 1);
  EXPECT_NEAR(line.ptEnd.x, 640 + 1800 * 1.5 / 17, 1);
  EXPECT_NEAR(line.ptEnd.y, 360 + 1800 * 1.42 / 17, 1);
  EXPECT_EQ(QmGetDistanceLine(&line, 1.5f, 3000), -1);
  EXPECT_EQ(QmGetDistanceLine(&line, 17000, 1.9f), -1);
}

}  // namespace
