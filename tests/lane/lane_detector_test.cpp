#include "src/lane/lane_detector.h"

#include <gmock/gmock.h>

#include <random>

#include "adas/imu.h"
#include "tests/lane/lane_drive.h"

namespace qm::lane::test {
namespace {

using ::testing::ElementsAre;

constexpr int kSolid = 10, kSolidColoured = 11, kDashed = 12, kUndecided = 14, kDouble = 16;

std::array<int, kLaneSlots> Ids(const __QM_ROAD_INFO& out) {
  return {out.line[0].nLineId, out.line[1].nLineId, out.line[2].nLineId, out.line[3].nLineId};
}

void ExpectLine(const Drive& drive, LaneSlot slot, double offset_m, double tolerance_m) {
  SCOPED_TRACE(testing::Message() << "slot " << slot << ", frame " << qmGetParas()->nFrameIndex);
  ASSERT_EQ(drive.out.line[slot].nLineId, slot);
  EXPECT_NEAR(drive.out.line[slot].fC0, offset_m - drive.road.drifted_m, tolerance_m);
}

void ExpectOwnLane(const Drive& drive, double tolerance_m) {
  ExpectLine(drive, kMainLeft, -1.75, tolerance_m);
  ExpectLine(drive, kMainRight, 1.75, tolerance_m);
}

Road ThreeLanes(Paint inner) {
  Road road{{{-5.25}, {-1.75, inner}, {1.75, inner}, {5.25}}};
  road.height_m = 2;
  return road;
}

TEST(LaneDetector, ReportsAStraightLaneFromTheThirdFrame) {
  Drive drive;
  drive.Run(2);
  EXPECT_THAT(Ids(drive.out), ElementsAre(-1, -1, -1, -1));
  for (int frame = 3; frame <= 30; ++frame) {
    drive.Run(1);
    ExpectOwnLane(drive, 0.05);
    EXPECT_NEAR(drive.out.fLaneWidth, 3.5, 0.08);
    EXPECT_NEAR(QmGetVanishPoint2Tracking().x, 320, 3);
    EXPECT_NEAR(QmGetVanishPoint2Tracking().y, 180, 3);
  }
  EXPECT_THAT(Ids(drive.out), ElementsAre(-1, 1, 2, -1));
  EXPECT_EQ(drive.out.fLaneVelocity, 0);
  EXPECT_EQ(QmGetArcOrLineFlag(), 0);

  // The bottom row sees the road 7.23 m ahead, where the line is 220 working pixels to the side.
  const RoadLine& left = drive.out.line[kMainLeft];
  EXPECT_NEAR(left.ptNearImg.x, 320 - 220, 4);
  EXPECT_NEAR(left.ptNearImg.y, 359, 3);
  EXPECT_NEAR(left.ptFarImg.y, 180 + 1.42 * 911.5 / 57.2, 3);
  EXPECT_NEAR(left.nNearDist, 7400, 200);
  EXPECT_EQ(left.fScore, 1);
  ASSERT_GT(drive.out.nPointCount[kMainLeft], 20);
  for (int i = 0; i < drive.out.nPointCount[kMainLeft]; ++i) {
    const double expected_x = 320 - (drive.out.nPointY[kMainLeft][i] - 180) * 1.75 / 1.42;
    EXPECT_NEAR(drive.out.nPointX[kMainLeft][i], expected_x, 5);
  }
}

TEST(LaneDetector, MeasuresFromTheVehicleWhenTheCameraIsOffCentre) {
  Drive drive;
  qmGetSettings()->m_nCarLeft = 600;  // The centre line is 0.4 m right of the camera.
  qmGetSettings()->m_nCarRight = 1400;
  drive.Run(10);
  EXPECT_NEAR(drive.out.fLeftDist, 2.15, 0.05);
  EXPECT_NEAR(drive.out.fRightDist, 1.35, 0.05);
  EXPECT_NEAR(drive.out.fLeftClearance, 1.75 - 0.6, 0.05);
  EXPECT_NEAR(drive.out.fRightClearance, 1.75 - 1.4, 0.05);
}

TEST(LaneDetector, SeesThroughPitchAndYaw) {
  Drive drive;
  drive.road.horizon_px = 330;
  drive.road.slope = 0.02;
  drive.Run(20);
  ExpectOwnLane(drive, 0.05);
  EXPECT_NEAR(drive.out.line[kMainLeft].fC1, 0.02, 0.004);
  EXPECT_NEAR(QmGetVanishPoint2Tracking().x, 320 + 0.02 * 911.5, 3);
  EXPECT_NEAR(QmGetVanishPoint2Tracking().y, 165, 3);
  EXPECT_NEAR(drive.out.rotation.fRotation[7], 30 / kFocalPx, 0.002);

  // The line's end points lie on its marking in the image.
  const RoadLine& right = drive.out.line[kMainRight];
  for (const _QM_POINT end : {right.ptNearImg, right.ptFarImg}) {
    EXPECT_NEAR(end.x, 320 + 0.02 * 911.5 + (end.y - 165) * 1.75 / 1.42, 4) << end.y;
  }
}

// The parameter is the bend's radius, negative to the left.
class Bend : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(LaneDetector, Bend, testing::Values(250, -250, 500, -500));

TEST_P(Bend, KeepsItsCurvature) {
  Drive drive;
  drive.road.curvature = 1.0 / GetParam();
  drive.Run(4);
  for (int frame = 5; frame <= 60; ++frame) {
    drive.Run(1);
    ExpectOwnLane(drive, 0.1);
    EXPECT_NEAR(2 * drive.out.line[kMainLeft].fC2 * GetParam(), 1, 0.25) << frame;
    EXPECT_NEAR(2 * drive.out.line[kMainRight].fC2 * GetParam(), 1, 0.25) << frame;
  }
  EXPECT_EQ(QmGetArcOrLineFlag(), 1);
}

// The parameter is the vehicle's drift: +1 to the right, -1 to the left.
class LaneChange : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(LaneDetector, LaneChange, testing::Values(1, -1));

TEST_P(LaneChange, GivesTheDriftAndShiftsTheSlots) {
  const int side = GetParam();
  Drive drive(ThreeLanes(Paint::kDashed));
  drive.Run(20);
  EXPECT_THAT(Ids(drive.out), ElementsAre(0, 1, 2, 3));
  for (const int slot : {0, 1, 2, 3}) {
    EXPECT_EQ(drive.out.line[slot].nLineType, slot == 0 || slot == 3 ? kSolid : kDashed) << slot;
  }

  drive.road.slope = -side * 0.3 / 20;
  drive.Run(10, side * 0.3);
  double sum = 0;  // A frame that shows only one short dash may be off by itself.
  for (int i = 0; i < 30; ++i) {
    drive.Run(1, side * 0.3);
    ExpectOwnLane(drive, 0.15);
    sum += drive.out.fLaneVelocity;
  }
  EXPECT_NEAR(sum / 30, side * 0.3, 0.1);

  drive.Run(30, side * 0.3);  // 2.52 m in all
  ExpectLine(drive, side > 0 ? kOuterLeft : kOuterRight, -side * 1.75, 0.2);
  ExpectLine(drive, side > 0 ? kMainLeft : kMainRight, side * 1.75, 0.15);
  ExpectLine(drive, side > 0 ? kMainRight : kMainLeft, side * 5.25, 0.15);
  EXPECT_EQ(drive.out.line[side > 0 ? kOuterRight : kOuterLeft].nLineId, kLineAbsent);
}

TEST_P(LaneChange, GivesTheDriftInEveryFrameBetweenSolidLines) {
  Drive drive(ThreeLanes(Paint::kSolid));
  drive.road.slope = -GetParam() * 0.3 / 20;
  drive.Run(10, GetParam() * 0.3);
  for (int i = 0; i < 30; ++i) {
    drive.Run(1, GetParam() * 0.3);
    EXPECT_NEAR(drive.out.fLaneVelocity, GetParam() * 0.3, 0.1) << i;
  }
}

TEST(LaneDetector, TellsColouredDoubleAndCurbLines) {
  Drive drive({{{-1.75, Paint::kSolid, 0.7}, {1.75, Paint::kColoured}, {2.3, Paint::kCurb}}});
  drive.Run(4);
  EXPECT_EQ(drive.out.line[kMainRight].nLineType, kUndecided);  // Under 15 m driven.
  drive.Run(26);
  EXPECT_EQ(drive.out.line[kMainLeft].nLineType, kDouble);
  EXPECT_EQ(drive.out.line[kMainLeft].nCurb, 0);
  EXPECT_EQ(drive.out.line[kMainRight].nLineType, kSolidColoured);
  EXPECT_EQ(drive.out.line[kMainRight].nCurb, 1);
  ExpectLine(drive, kOuterRight, 2.3, 0.1);
  EXPECT_EQ(drive.out.line[kOuterRight].nLineType, kLineTypeCurb);

  drive.road.speed_kmh = 0;
  drive.Run(1);
  EXPECT_EQ(drive.out.line[kMainRight].nLineType, kUndecided);
}

TEST(LaneDetector, FollowsASingleLineWithoutAnArcFit) {
  Drive drive(Road{{{1.5}}});
  drive.Run(20);
  EXPECT_THAT(Ids(drive.out), ElementsAre(-1, -1, 2, -1));
  ExpectLine(drive, kMainRight, 1.5, 0.1);
  EXPECT_EQ(drive.out.fLaneWidth, 0);
  EXPECT_EQ(drive.out.fLeftClearance, -10);
  EXPECT_EQ(QmGetVanishPoint2Tracking().x, 0);
}

TEST(LaneDetector, KeepsItsLinesWhenThereAreTooManyForAnArcFit) {
  Planes planes = Draw({});
  for (int stroke = 0; stroke < 16; ++stroke) {
    for (int row = 5; row < 25; ++row) Fill(planes.lane, row, 10 + 15 * stroke, 11 + 15 * stroke);
  }
  Drive drive;
  for (int frame = 0; frame < 5; ++frame) drive.Step(planes);
  ExpectOwnLane(drive, 0.1);
}

// An established line is carried while the vehicle travels 36 m without seeing it: at 80 km/h
// that is 1.62 s, so through 13 frames of 0.12 s (1.56 s) and not 14 (1.68 s).
TEST(LaneDetector, CarriesLinesOverAGapAndThenDropsThem) {
  Drive drive;
  drive.road.speed_kmh = 80;
  drive.Run(20);
  const RoadLine seen = drive.out.line[kMainLeft];
  for (int frame = 0; frame < 13; ++frame) drive.Step({});
  ExpectOwnLane(drive, 0.05);
  EXPECT_EQ(drive.out.line[kMainLeft].nLineType, seen.nLineType);
  EXPECT_EQ(drive.out.line[kMainLeft].nNearDist, seen.nNearDist);

  drive.Step({});
  EXPECT_THAT(Ids(drive.out), ElementsAre(-1, -1, -1, -1));
  EXPECT_THAT(drive.out.nPointCount, ElementsAre(0, 0, 0, 0));
  EXPECT_EQ(drive.out.fLaneWidth, 0);
  EXPECT_EQ(drive.out.fLeftDist, -1);
  EXPECT_EQ(drive.out.fRightClearance, -10);
}

// A line waits for the channel's time, not for a count of frames: standing, where no paint goes
// by, an established line is kept through six analysed frames' time without paint (0.72 s) and
// dropped after it, whether the frames are counted one by one or, as from a 25 fps camera, three
// apart.
TEST(LaneDetector, DropsAnEstablishedLineAfterItsTimeWithoutPaint) {
  for (const uint32_t counts_per_frame : {1u, 3u}) {
    qmGetParas()->nFrameIndex = UINT32_MAX - 30;  // The count wraps on the way.
    Drive drive;
    drive.road.speed_kmh = 0;
    const auto step = [&](const Planes& planes) {
      qmGetParas()->nFrameIndex += counts_per_frame - 1;
      drive.Step(planes);
    };
    for (int frame = 0; frame < 12; ++frame) step(Draw(drive.road));
    EXPECT_EQ(drive.out.line[kMainLeft].fLineAge, 12);
    for (int frame = 0; frame < 6; ++frame) step({});
    EXPECT_EQ(drive.out.line[kMainLeft].nLineId, kMainLeft) << counts_per_frame;
    step({});
    EXPECT_THAT(Ids(drive.out), ElementsAre(-1, -1, -1, -1)) << counts_per_frame;
  }
}

// Frames that stop coming for 2.5 s leave the lines where they were then: the first frame after
// the gap does not continue them, and they are found again as new within three frames.
TEST(LaneDetector, FindsItsLinesAfreshAfterAGapInTheFrames) {
  Drive drive;
  drive.Run(12);
  ASSERT_EQ(drive.out.line[kMainLeft].fLineAge, 12);
  qmGetParas()->llTimeStamp += 2'500;
  drive.road.drifted_m = 0.5;  // The vehicle has moved in the lane meanwhile.
  drive.Run(1);
  EXPECT_THAT(Ids(drive.out), ElementsAre(-1, -1, -1, -1)) << "a line one frame old is not given";
  drive.Run(2);
  EXPECT_EQ(drive.out.line[kMainLeft].fLineAge, 3);
  ExpectOwnLane(drive, 0.05);
}

Planes Noise(std::mt19937& random, uint32_t percent_set) {
  Planes planes;
  for (Plane* plane : {&planes.lane, &planes.curb, &planes.colour}) {
    for (uint8_t& pixel : *plane) pixel = random() % 100 < percent_set;
  }
  return planes;
}

Planes Scribbles(std::mt19937& random) {
  const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
  Planes planes;
  for (int stroke = below(14); stroke >= 0; --stroke) {
    Plane& plane = below(4) == 0 ? planes.curb : planes.lane;
    const int lean = below(7) - 3;
    const int top = below(90);
    for (int row = top + 10 + below(118 - top), column = below(256); row >= top; --row) {
      Fill(plane, row, column, column + 3);
      column += lean + below(3) - 1;
    }
  }
  return planes;
}

TEST(LaneDetector, FindsTheRoadAgainAfterGarbage) {
  Drive drive;
  drive.Run(20);
  std::mt19937 random(5);
  for (const uint32_t percent_set : {2, 20, 45, 70, 100}) drive.Step(Noise(random, percent_set));
  for (int frame = 0; frame < 150; ++frame) {
    drive.Step(Scribbles(random));
    for (const RoadLine& line : drive.out.line) {
      ASSERT_TRUE(std::isfinite(line.fC0 + line.fC1 + line.fC2 + line.fC3 + line.fScore));
    }
  }
  drive.Run(30);
  ExpectOwnLane(drive, 0.05);
}

TEST(LaneDetector, TakesOnlyAPlausibleHeadingFromTheSettings) {
  QmSetLKASYSFlag(1);
  Drive drive;
  drive.Run(10);
  ExpectOwnLane(drive, 0.05);
  EXPECT_NEAR(drive.out.line[kMainLeft].fC1, 0, 0.004);

  qmGetSettings()->fGroundPerColumn = 0.02f;  // The camera is mounted that far askew.
  QmReInitialVanishPt();
  drive.road.slope = 0.02;
  drive.Run(20);
  EXPECT_NEAR(drive.out.line[kMainLeft].fC1, 0, 0.004);
}

// One frame of a level vehicle at rest, as the sensor in the camera's housing feels it.
void RunImuFrame(Drive& drive) {
  int64_t& time_ms = qmGetParas()->llTimeStamp;
  for (int i = 0; i < 12; ++i) {
    time_ms += 10;
    const float shake = i % 2 == 0 ? 5 : -5;
    const _Qm_Imu_data_ sample{
        time_ms + 30, {-113.4f + shake, 9806.7f, -227.1f - shake}, {}, {}, 0, {}};
    QmSetImuDataInfo(0, &sample);
  }
  drive.Run(1);
  QmProcessImuData();
}

// As a host switches IMU mode on: the start-up estimate of an earlier drive is dropped.
void StartImuMode() {
  QmInitialImuData();
  QmSetImuFlag(1);
}

TEST(LaneDetector, TracksARoadInImuModeOnceTheSensorIsReady) {
  Drive drive;
  StartImuMode();
  QmReInitialVanishPt();
  for (int frame = 0; frame < 25; ++frame) RunImuFrame(drive);
  EXPECT_THAT(Ids(drive.out), ElementsAre(-1, -1, -1, -1));

  for (int frame = 0; frame < 40; ++frame) {
    RunImuFrame(drive);
    if (frame >= 5) ExpectOwnLane(drive, 0.05);
  }
  EXPECT_NEAR(drive.out.line[kMainLeft].fC1, 0, 0.004);
  EXPECT_EQ(drive.out.line[kMainLeft].fScore, 1);  // 0.5 if the tracking had failed.
  EXPECT_EQ(drive.out.rotation.fMethod, 0);

  qmSecondRoadUninit();
  EXPECT_EQ(QmGetImuFlag(), 0);
}

// After a stop, the vehicle may be anywhere: the first frame of the next start reports only what
// it sees, and in IMU mode nothing until the sensor is ready (its start-up estimate dropped).
TEST(LaneDetector, AStartReportsNoLineOfTheDriveBeforeIt) {
  for (const bool imu : {false, true}) {
    SCOPED_TRACE(imu ? "IMU mode" : "camera alone");
    {
      Drive before;
      before.Run(10);
      ExpectOwnLane(before, 0.05);
    }
    Drive after;
    if (imu) {
      StartImuMode();
      RunImuFrame(after);
    } else {
      after.Step(Planes{});
    }
    EXPECT_THAT(Ids(after.out), ElementsAre(-1, -1, -1, -1));
    EXPECT_EQ(after.out.fLaneWidth, 0);
    qmSecondRoadUninit();
  }
}

// The parameter is how far the camera is turned on the vehicle, learnt as its heading.
class ImuView : public testing::TestWithParam<float> {};
INSTANTIATE_TEST_SUITE_P(LaneDetector, ImuView, testing::Values(0.0f, 0.03f));

TEST_P(ImuView, PutsTheLinesWhereTheyAreWhateverTheCamerasHeading) {
  Drive drive(Road{{{-5.25}, {-1.75}, {1.75}, {5.25}}});
  const Road& road = drive.road;
  drive.road.slope = GetParam();  // The vehicle heads along the road, its camera does not.
  qmGetSettings()->fGroundPerColumn = GetParam();
  StartImuMode();
  QmReInitialVanishPt();
  for (int frame = 0; frame < 40; ++frame) RunImuFrame(drive);

  // Where the camera sees a marking on the working row `y`.
  const auto column_at = [&](const Line& line, double y) {
    const double distance_m = kFocalPx * road.height_m / (2 * y - road.horizon_px);
    return 320 + kFocalPx / 2 * road.XAt(line, distance_m) / distance_m;
  };
  EXPECT_THAT(Ids(drive.out), ElementsAre(0, 1, 2, 3));
  for (int slot = 0; slot < kLaneSlots; ++slot) {
    SCOPED_TRACE(testing::Message() << "slot " << slot);
    const bool is_main = slot == kMainLeft || slot == kMainRight;
    const Line& line = road.lines[slot];
    const RoadLine& out = drive.out.line[slot];
    // An outer line is seen far off, where a pixel is a lot of road.
    EXPECT_NEAR(out.fC0, line.offset_m, is_main ? 0.05 : 0.25);
    EXPECT_NEAR(out.fC1, 0, 0.004);
    if (!is_main) continue;
    for (int i = 0; i < drive.out.nPointCount[slot]; ++i) {
      const int y = drive.out.nPointY[slot][i];
      EXPECT_NEAR(drive.out.nPointX[slot][i], column_at(line, y), 5) << y;
    }
    for (const _QM_POINT end : {out.ptNearImg, out.ptFarImg}) {
      EXPECT_NEAR(end.x, column_at(line, end.y), 4) << end.y;
    }
  }
}
}  // namespace
}  // namespace qm::lane::test
