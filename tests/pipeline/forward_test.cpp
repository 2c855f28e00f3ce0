#include <cstring>
#include <limits>

#include "adas/forward_helpers.h"
#include "adas/imu.h"
#include "platform/clock_control.h"
#include "platform/files.h"
#include "sim/scene/device_files.h"
#include "sim/scene/scripted_networks.h"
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

  // A standing car 60 m ahead at 36 km/h is reached at 6 s; the warning is due 2.4 s before.
  void ExpectTheStandingCarWarnedInTime() {
    ASSERT_TRUE(FirstTime(EVENT_FCW)) << "no collision warning";
    EXPECT_NEAR(*FirstTime(EVENT_FCW), 3.65, 0.35);
  }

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

// A departure is held for 6 s; a stop ends the hold with the run, and the next run on a straight
// road in the lane's middle has nothing to warn of. The statuses that a touch is confirmed by are
// those of the new run alone: one a frame, each of driving normally.
TEST_F(Forward, ARestartForgetsTheDepartureOfTheRunBefore) {
  scene_.speed_kmh = 80;
  scene_.x_m = {{2.4, 0}, {6, -1.2}};
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 0, 6, kStepS);
  ASSERT_TRUE(FirstTime(EVENT_LDW_LEFT));
  ASSERT_TRUE(Last().nEventType & EVENT_LDW_LEFT) << "the hold lasts beyond the run";

  ASSERT_EQ(QmObjectEventDetectChannelUnInit(kChannel), 0);
  delivered_.clear();
  scene_.x_m = 0;
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 6, 14.4, kStepS);
  EXPECT_EQ(Events() & (EVENT_LDW_LEFT | EVENT_LDW_RIGHT), 0u);
  EXPECT_NEAR(Last().fLeftLineDist, 0.85, 0.1);

  ASSERT_EQ(QmGetStatusCouners(), static_cast<int>(delivered_.size()));
  const QmDriveStatus* statuses = QmGetVehicleStatusBuffer();
  for (int i = 0; i < QmGetStatusCouners(); ++i) {
    EXPECT_EQ(statuses[i], QM_DRIVING_NORMALLY) << i;
  }
}

// A frame that a calibration interrupts repeats the last lane lines; after a restart, none of the
// run before.
TEST_F(Forward, AFrameSkippedAfterARestartRepeatsNoLinesOfTheRunBefore) {
  scene_.speed_kmh = 60;
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 0, 1.2, kStepS);
  ExpectLineAt(1, -1.75);

  ASSERT_EQ(QmObjectEventDetectChannelUnInit(kChannel), 0);
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  lanes_.reset();
  sim::ObserveInputs([](const std::string&, const zq::platform::NetworkInput&) {
    QmSetCalibrationStatus(1, kChannel);
  });
  Play(kChannel, 1.2, 1.32, kStepS);
  sim::ObserveInputs(nullptr);
  EXPECT_EQ(QmSetCalibrationStatus(0, kChannel), 0);
  ASSERT_TRUE(lanes_);
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(lanes_->nPointCount[slot], 0) << slot;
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

// An installation that no vehicle has is refused before the channel pauses, and the settings in
// force stay: the collision warning comes as before.
TEST_F(Forward, RefusesAnInstallationThatNoVehicleHasAndWarnsAsBefore) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    void (*change)(_CameraCalibration&);
  };
  const Case kCases[] = {
      {"focus 0", [](_CameraCalibration& c) { c.fCameraFocus = 0; }},
      {"focus 1 um", [](_CameraCalibration& c) { c.fCameraFocus = 0.001f; }},
      {"focus 100 mm: 33,333 px", [](_CameraCalibration& c) { c.fCameraFocus = 100; }},
      {"focus of UINT32_MAX um", [](_CameraCalibration& c) { c.fCameraFocus = 4294967.295f; }},
      {"focus NaN", [](_CameraCalibration& c) { c.fCameraFocus = kNaN; }},
      {"focus infinite", [](_CameraCalibration& c) { c.fCameraFocus = kInf; }},
      {"focus negative", [](_CameraCalibration& c) { c.fCameraFocus = -5.4f; }},
      {"pitch NaN", [](_CameraCalibration& c) { c.fCameraDx = kNaN; }},
      {"pitch infinite", [](_CameraCalibration& c) { c.fCameraDx = kInf; }},
      {"pitch minus infinity", [](_CameraCalibration& c) { c.fCameraDx = -kInf; }},
      {"pitch 1 pm", [](_CameraCalibration& c) { c.fCameraDx = 1e-9f; }},
      {"height 0", [](_CameraCalibration& c) { c.fCameraHeight = 0; }},
      {"height 5 cm", [](_CameraCalibration& c) { c.fCameraHeight = 50; }},
      {"height 65,535", [](_CameraCalibration& c) { c.fCameraHeight = 65535; }},
      {"height INT32_MAX", [](_CameraCalibration& c) { c.fCameraHeight = INT32_MAX; }},
      {"height negative", [](_CameraCalibration& c) { c.fCameraHeight = -1420; }},
      {"width 0", [](_CameraCalibration& c) { c.fCarWidth = 0; }},
      {"width 5 cm", [](_CameraCalibration& c) { c.fCarWidth = 50; }},
      {"width INT32_MAX", [](_CameraCalibration& c) { c.fCarWidth = INT32_MAX; }},
      {"width 3,002 mm", [](_CameraCalibration& c) { c.fCarWidth = 3002; }},
      {"height 3,001 mm", [](_CameraCalibration& c) { c.fCameraHeight = 3001; }},
      {"height 499 mm", [](_CameraCalibration& c) { c.fCameraHeight = 499; }},
      {"length 60,001 mm", [](_CameraCalibration& c) { c.fCarLen = 60001; }},
      {"camera beside the vehicle", [](_CameraCalibration& c) { c.fRefCenter = 901; }},
      {"centre INT32_MIN", [](_CameraCalibration& c) { c.fRefCenter = INT32_MIN; }},
      {"length 0", [](_CameraCalibration& c) { c.fCarLen = 0; }},
      {"length INT32_MAX", [](_CameraCalibration& c) { c.fCarLen = INT32_MAX; }},
      {"camera ahead of the front", [](_CameraCalibration& c) { c.fRefTop = -1; }},
      {"camera behind the rear", [](_CameraCalibration& c) { c.fRefTop = 4501; }},
      {"tyres beyond the vehicle", [](_CameraCalibration& c) { c.fDisLen2Tyre = INT32_MAX; }},
  };
  scene_.speed_kmh = 36;
  scene_.road_users = {{sim::Kind::kCar, 60}};
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  _CameraCalibration before{};
  ASSERT_EQ(QmGetCameraCalibrationInfo(&before), 0);
  const char* settings_file = config_.szPathName[QM_PATH_ADAS_SETTINGS];
  const auto file_before = zq::platform::ReadFile(settings_file);
  ASSERT_TRUE(file_before);
  _CalibrationPoint marks[5] = {{360, 640}, {510, 490}, {810, 490}, {960, 640}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    _CameraCalibration camera = kInstallation;
    c.change(camera);
    EXPECT_EQ(QmCameraCalibration(&camera), -1);
    EXPECT_EQ(QmAutoCameraCalibration(&camera), -1);
    EXPECT_EQ(QmManualCameraCalibration(&camera, marks), -1);
    EXPECT_EQ(QmGetCalibrationStatus(kChannel), 0) << "paused";
    _CameraCalibration now{};
    ASSERT_EQ(QmGetCameraCalibrationInfo(&now), 0);
    EXPECT_EQ(std::memcmp(&now, &before, sizeof now), 0);
    EXPECT_EQ(zq::platform::ReadFile(settings_file), file_before) << "the settings file changed";
  }
  Play(kChannel, 0, 5.4, kStepS);
  ExpectTheStandingCarWarnedInTime();
}

// The vanishing point setter takes a little more than a calibration does; a calibration without
// marks that would use such a point is refused before the channel pauses.
TEST_F(Forward, RefusesAStoredVanishingPointThatNoCalibrationTakesAndWarnsAsBefore) {
  scene_.speed_kmh = 36;
  scene_.road_users = {{sim::Kind::kCar, 60}};
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  const auto file_before = zq::platform::ReadFile(config_.szPathName[QM_PATH_ADAS_SETTINGS]);
  ASSERT_TRUE(file_before);
  // Working pixels are halves; the calibration takes x 161 to 479 and y 6 to 349 of them.
  for (const _CalibrationPoint point :
       {_CalibrationPoint{320, 360}, _CalibrationPoint{321, 360}, _CalibrationPoint{960, 360},
        _CalibrationPoint{640, 11}, _CalibrationPoint{640, 700}}) {
    SCOPED_TRACE(testing::Message() << point.x << ", " << point.y);
    ASSERT_EQ(QmSetVanishPoint(&point), 0);
    _CameraCalibration camera = kInstallation;
    EXPECT_EQ(QmCameraCalibration(&camera), -1);
    EXPECT_EQ(QmAutoCameraCalibration(&camera), -1);
    EXPECT_EQ(QmGetCalibrationStatus(kChannel), 0) << "paused";
    EXPECT_EQ(zq::platform::ReadFile(config_.szPathName[QM_PATH_ADAS_SETTINGS]), file_before);
  }
  for (const _CalibrationPoint point : {_CalibrationPoint{322, 12}, _CalibrationPoint{959, 699}}) {
    ASSERT_EQ(QmSetVanishPoint(&point), 0);
    _CameraCalibration camera = kInstallation;
    EXPECT_EQ(QmCameraCalibration(&camera), 0) << point.x << ", " << point.y;
  }
  const _CalibrationPoint ahead = {640, 360};
  ASSERT_EQ(QmSetVanishPoint(&ahead), 0);
  _CameraCalibration camera = kInstallation;
  ASSERT_EQ(QmCameraCalibration(&camera), 0);
  Play(kChannel, 0, 5.4, kStepS);
  ExpectTheStandingCarWarnedInTime();
}

// Installations at the edges of what road vehicles have are taken, and the channel runs on.
TEST_F(Forward, TakesTheInstallationsOfRealVehicles) {
  struct Case {
    const char* name;
    void (*change)(_CameraCalibration&);
  };
  const Case kCases[] = {
      {"camera 0.5 m high on a small van", [](_CameraCalibration& c) { c.fCameraHeight = 500; }},
      {"special vehicle 3 m wide", [](_CameraCalibration& c) { c.fCarWidth = 3000; }},
      {"road train 60 m long", [](_CameraCalibration& c) { c.fCarLen = 60000; }},
      {"camera 3 m high on a coach", [](_CameraCalibration& c) { c.fCameraHeight = 3000; }},
      {"camera at the right side of a vehicle 2,550 mm wide",
       [](_CameraCalibration& c) { c.fCarWidth = 2550, c.fRefCenter = -1275; }},
      {"camera at the left edge", [](_CameraCalibration& c) { c.fRefCenter = 900; }},
      {"2.8 mm lens, 3 um pixels: 933 px",
       [](_CameraCalibration& c) { c.fCameraFocus = 2.8f, c.fCameraDx = 0.003f; }},
      {"8 mm lens, 2 um pixels: 4000 px",
       [](_CameraCalibration& c) { c.fCameraFocus = 8, c.fCameraDx = 0.002f; }},
      {"the calibration file's lens", [](_CameraCalibration& c) { c.fCameraDx = 0; }},
  };
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  const _CalibrationPoint vanishing = {640, 360};
  ASSERT_EQ(QmSetVanishPoint(&vanishing), 0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    _CameraCalibration camera = kInstallation;
    c.change(camera);
    EXPECT_EQ(QmCameraCalibration(&camera), 0);
    EXPECT_EQ(QmGetCalibrationStatus(kChannel), 0) << "paused";
  }
}

// A latency that no camera has would put every time to collision below 0, or make it longer than
// measured: refused, and the collision warning comes in time.
TEST_F(Forward, RefusesALatencyThatWouldSilenceOrDelayTheCollisionWarning) {
  scene_.speed_kmh = 36;
  scene_.road_users = {{sim::Kind::kCar, 60}};
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  for (float latency_s : {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(), -1.0f, 1.5f, 1e30f}) {
    QmSetVehicleWidth(1.8f, &latency_s);
  }
  QmSetVehicleWidth(std::numeric_limits<float>::quiet_NaN(), nullptr);
  Play(kChannel, 0, 5.4, kStepS);
  ExpectTheStandingCarWarnedInTime();
}

// The widest and the narrowest lens taken, each on a camera that has it.
class ForwardLens : public Forward, public testing::WithParamInterface<double> {};

TEST_P(ForwardLens, AtTheEndsOfTheRangeStillWarnsOfAStandingCar) {
  const double focal_px = GetParam();
  scene_.rig.focal_px = focal_px;
  scene_.speed_kmh = 36;
  scene_.road_users = {{sim::Kind::kCar, 60}};
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  const _CalibrationPoint vanishing = {640, 360};
  ASSERT_EQ(QmSetVanishPoint(&vanishing), 0);
  _CameraCalibration camera = kInstallation;
  camera.fCameraFocus = static_cast<float>(focal_px * 0.003);
  ASSERT_EQ(QmCameraCalibration(&camera), 0);
  Play(kChannel, 0, 5.4, kStepS);
  ExpectTheStandingCarWarnedInTime();
}

INSTANTIATE_TEST_SUITE_P(Ends, ForwardLens,
                         testing::Values(QM_FOCAL_LENGTH_MIN_PX, QM_FOCAL_LENGTH_MAX_PX));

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
  for (const Case c : {Case{{320, 180}, 0}, Case{{320, -180}, -1}, Case{{320, INT32_MIN + 1}, -1},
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

// A settings file that no forward camera has is refused at the start, as one of zeros is: the
// channel takes no frames, rather than taking them and never warning. The factory's file, and one
// at each limit, start; the factory's warns of a standing car in time.
TEST_F(Forward, RefusesASettingsFileThatNoCameraHasAtTheStart) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    void (*change)(_QM_SETTINGS&);
    int start;
  };
  const Case kCases[] = {
      {"focal length 0", [](_QM_SETTINGS& s) { s.pfCameParam[0] = 0; }, -1},
      {"focal length NaN", [](_QM_SETTINGS& s) { s.pfCameParam[0] = kNaN; }, -1},
      {"focal length 1e9", [](_QM_SETTINGS& s) { s.pfCameParam[0] = 1e9f; }, -1},
      {"focal length down 369 px", [](_QM_SETTINGS& s) { s.pfCameParam[4] = 369; }, -1},
      {"focal length down 4,901 px", [](_QM_SETTINGS& s) { s.pfCameParam[4] = 4901; }, -1},
      {"source width 0", [](_QM_SETTINGS& s) { s.nSrcWidth = 0; }, -1},
      {"working height 0", [](_QM_SETTINGS& s) { s.nImgHeight = 0; }, -1},
      {"working width -640", [](_QM_SETTINGS& s) { s.nImgWidth = -640; }, -1},
      {"camera 1e9 mm high", [](_QM_SETTINGS& s) { s.fCameraHeight = 1e9f; }, -1},
      {"camera 3,001 mm high", [](_QM_SETTINGS& s) { s.fCameraHeight = 3001; }, -1},
      {"camera 499 mm high", [](_QM_SETTINGS& s) { s.fCameraHeight = 499; }, -1},
      {"camera NaN high", [](_QM_SETTINGS& s) { s.fCameraHeight = kNaN; }, -1},
      {"vehicle 3,001 mm wide", [](_QM_SETTINGS& s) { s.m_nCarWidth = 3001; }, -1},
      {"vehicle 60,001 mm long", [](_QM_SETTINGS& s) { s.m_nCarLen = 60001; }, -1},
      {"focal lengths 370 px", [](_QM_SETTINGS& s) { s.pfCameParam[0] = s.pfCameParam[4] = 370; },
       0},
      {"focal lengths 4,900 px",
       [](_QM_SETTINGS& s) { s.pfCameParam[0] = s.pfCameParam[4] = 4900; }, 0},
      {"camera 500 mm high", [](_QM_SETTINGS& s) { s.fCameraHeight = 500; }, 0},
      {"camera 3,000 mm high", [](_QM_SETTINGS& s) { s.fCameraHeight = 3000; }, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    _QM_SETTINGS settings = sim::FactorySettings(scene_.rig);
    c.change(settings);
    sim::WriteDeviceFile(config_.szPathName[QM_PATH_ADAS_SETTINGS],
                         {reinterpret_cast<const char*>(&settings), sizeof settings});
    EXPECT_EQ(Start(Flag(kChannel)), c.start);
    if (c.start != 0) {
      EXPECT_EQ(Offer(kChannel, 0), -1);
    }
    StopAll();
  }
  sim::WriteFactorySettings(config_.szPathName[QM_PATH_ADAS_SETTINGS], scene_.rig);
  scene_.speed_kmh = 36;
  scene_.road_users = {{sim::Kind::kCar, 60}};
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 0, 5.4, kStepS);
  ExpectTheStandingCarWarnedInTime();
}

TEST_F(Forward, ProjectsTheDistanceLine) {
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  _LinePoint line;
  // Millimetres ahead of the camera, which stands 1.42 m high with a focal length of 1,800 px.
  for (const double distance_m : {17.0, 10.0, 3.5}) {
    SCOPED_TRACE(distance_m);
    const float width_mm = 3000;
    ASSERT_EQ(QmGetDistanceLine(&line, static_cast<float>(distance_m * 1000), width_mm), 0);
    EXPECT_NEAR(line.ptBegin.x, 640 - 1800 * 1.5 / distance_m, 1);
    EXPECT_NEAR(line.ptEnd.x, 640 + 1800 * 1.5 / distance_m, 1);
    EXPECT_NEAR(line.ptEnd.y, 360 + 1800 * 1.42 / distance_m, 1);
  }
  // Nearer than 7.1 m the line lies below the picture.
  EXPECT_GT(line.ptEnd.y, 719);
  EXPECT_EQ(QmGetDistanceLine(&line, 1.5f, 3000), -1);
  EXPECT_EQ(QmGetDistanceLine(&line, 17000, 1.9f), -1);
}

}  // namespace
