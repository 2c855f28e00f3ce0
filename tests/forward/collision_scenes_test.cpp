// Whole drives with the built-in thresholds, judged against the scene's own geometry.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/forward/drive.h"

namespace qm::forward::test {
namespace {

using sim::Kind;

// With each bit set, RunUntil stops at the first event of whatever kind, so a test can then check
// which one came first.
constexpr uint32_t kAnyWarning = ~0u;

TEST(StoppedCar, IsRangedAndWarnedOfInTime) {
  // At 36 km/h the car closes at 10 m/s, so a warning at 2.35 s falls about 23.5 m before it.
  const struct { double speed_kmh, gap_m; } kApproaches[] = {{36, 80}, {50, 100}};
  for (const auto& approach : kApproaches) {
    SCOPED_TRACE(approach.speed_kmh);
    Drive drive(SceneOf(approach.speed_kmh, {User(Kind::kCar, approach.gap_m)}));
    drive.Run(10);
    // The loop ends with a warning or a failed assertion: one that comes late trips the 2.0 s
    // limit here, one that comes early the tolerance on 2.35 s below.
    while ((drive.event.nEventFlags & kWarnFcw) == 0) {
      ASSERT_NE(drive.MainTarget(), nullptr) << drive.frames;
      ASSERT_GT(drive.TtcS(), 2.0);
      // The distance is left unjudged until 25 frames, about 3 s, have run.
      if (drive.frames >= 25) {
        EXPECT_NEAR(drive.MainTarget()->fDistance, drive.GapM(), 0.03 * drive.GapM());
      }
      drive.Step();
    }
    EXPECT_NEAR(drive.TtcS(), 2.35, 0.35);
    EXPECT_EQ(drive.event.nWarnLevel, 3);

    // Nobody brakes: the car grows ever faster, and the warning must not let up.
    for (; drive.GapM() > 3; drive.Step()) {
      ASSERT_NE(drive.event.nEventFlags & kWarnFcw, 0u) << drive.GapM();
      EXPECT_NEAR(drive.MainTarget()->fDistance, drive.GapM(), 0.5);
    }
  }
}

TEST(StoppedVehicle, IsWarnedOfWhateverItsKindTheSpeedAndTheMarkings) {
  for (const Kind kind : {Kind::kCar, Kind::kVan, Kind::kTruck, Kind::kBus}) {
    for (const double speed_kmh : {60, 72}) {
      for (const bool marked : {true, false}) {
        SCOPED_TRACE(testing::Message() << int(kind) << ' ' << speed_kmh << ' ' << marked);
        sim::Scene scene = SceneOf(speed_kmh, {User(kind, 120)});
        // Without exactly two lines SeeRoad marks each line as absent and describes no lane, so
        // the warning has to come without lane geometry.
        if (!marked) scene.road.lines.clear();
        Drive drive(scene);
        ASSERT_TRUE(drive.RunUntil(kWarnFcw));
        EXPECT_NEAR(drive.TtcS(), 2.35, 0.35);
      }
    }
  }
}

// A turn rate above 2 degrees/s says that the driver is steering round what is ahead.
TEST(StoppedCar, IsNotWarnedOfWhileTheVehicleTurns) {
  for (const double yaw_rate_dps : {0.0, 1.5, 2.5, -2.5}) {
    SCOPED_TRACE(yaw_rate_dps);
    sim::Scene scene = SceneOf(50, {User(Kind::kCar, 100)});
    scene.yaw_rate_dps = yaw_rate_dps;
    Drive drive(scene);
    // False means that RunUntil came within 1 m of the car, or ran out of its 200 frames, with no
    // collision warning raised.
    const bool warned = drive.RunUntil(kWarnFcw);
    EXPECT_EQ(warned, std::abs(yaw_rate_dps) < 2);
    if (warned) {
      EXPECT_NEAR(drive.TtcS(), 2.35, 0.35);
    }
  }
}

TEST(SlowerCar, IsWarnedOfByItsRelativeSpeed) {
  // Closing speed is 20 - 10 = 10 m/s, so the expected 23 m is 2.3 s away. Judged by the vehicle's
  // own 20 m/s, the same time would give 46 m, far outside the tolerance.
  Drive drive(SceneOf(72, {User(Kind::kCar, 70, 36)}));
  drive.Run(25);
  // The 10 m bound ends the loop if no warning comes, and the gap check below then fails.
  while ((drive.event.nEventFlags & kWarnFcw) == 0 && drive.GapM() > 10) {
    ASSERT_NE(drive.MainTarget(), nullptr);
    EXPECT_NEAR(drive.MainTarget()->fRelSpeed, -10, 0.5) << drive.frames;
    drive.Step();
  }
  EXPECT_NEAR(drive.GapM(), 23, 2.5);
}

TEST(SteadyFollowing, RaisesOnlyTheHeadwayWarningAndOnlyWhenClose) {
  // At 72 km/h, or 20 m/s, 24 m is a headway of 1.2 s and 26 m one of 1.3 s, so the two cases
  // enclose the threshold.
  for (const auto& [gap_m, expected] : {std::pair(24, uint32_t{kWarnHmw}), std::pair(26, 0u)}) {
    Drive drive(SceneOf(72, {User(Kind::kCar, gap_m, 72)}));
    drive.Run(20);
    // Long enough for the histories to overflow several times.
    for (int i = 0; i < 200; ++i) {
      drive.Step();
      ASSERT_EQ(drive.event.nEventFlags, expected) << gap_m << " m, frame " << drive.frames;
    }
  }
}

TEST(BrakingCar, RaisesHeadwayThenCollision) {
  constexpr double kBrakesAtS = 5;
  // The car goes from 20 m/s to rest in 20/3 s, 3 m/s² on average. Its initial 30 m is a headway
  // of 1.5 s, long enough to keep the first 5 s silent.
  Drive drive(SceneOf(72, {User(Kind::kCar, 30, {{kBrakesAtS, 72}, {kBrakesAtS + 20.0 / 3, 0}})}));
  ASSERT_TRUE(drive.RunUntil(kAnyWarning));
  EXPECT_GT(drive.time_s, kBrakesAtS);
  EXPECT_EQ(drive.event.nEventFlags, kWarnHmw);
  ASSERT_TRUE(drive.RunUntil(kWarnFcw));
  EXPECT_NEAR(drive.GapM(), 15, 4);
}

// Needs a first road user whose gap shrinks to zero, or the loop does not end. A failed ASSERT
// returns from this helper, not from the test that called it.
void ExpectPassedInSilence(const sim::Scene& scene) {
  Drive drive(scene);
  bool reported = false;
  while (drive.GapM() > 0) {
    drive.Step();
    reported |= drive.out->nObjectNum > 0;
    ASSERT_EQ(drive.MainTarget(), nullptr) << drive.GapM();
    ASSERT_EQ(drive.event.nEventFlags, 0u) << drive.GapM();
  }
  // Silence proves nothing if the car was never seen, so at least one frame must have reported an
  // object.
  EXPECT_TRUE(reported);
}

TEST(CarInTheNextLane, IsReportedButNeverTheMainTarget) {
  for (const double x_m : {-3.5, 3.5}) {
    sim::Scene scene = SceneOf(50, {User(Kind::kCar, 80, 0, x_m)});
    ExpectPassedInSilence(scene);
    // The second pass has no lane lines, so the car must be placed beside the path without them.
    scene.road.lines.clear();
    ExpectPassedInSilence(scene);
  }
}

TEST(Bend, TheCarInTheOwnLaneIsTheTargetNotTheOneStraightAhead) {
  // At 50 m the left lane of this bend lies dead ahead.
  sim::Scene scene = SceneOf(60, {User(Kind::kCar, 60, 60), User(Kind::kCar, 48, 60, -3.5)});
  // A bend of radius 357 m shifts the road sideways by about d²/(2 * 357): 3.5 m at 50 m, which
  // cancels the left lane's -3.5 m. The car in the own lane, 60 m away, appears about 5 m to the
  // side.
  scene.road.curvature_per_m = 1 / 357.0;
  Drive drive(scene);
  drive.Run(40);
  ASSERT_NE(drive.MainTarget(), nullptr);
  EXPECT_NEAR(drive.MainTarget()->fDistance, 60, 2);
}

TEST(CutIn, TheNearerCarTakesOverAndHandsBackWhenItLeaves) {
  // Pairs of time in seconds and lateral position in metres. The car is centred from 8 to 10 s, so
  // the checks at 4, 9 and 17 s fall before, during and after its stay in the lane.
  const sim::Curve weaves = {{4, -3.5}, {8, 0}, {10, 0}, {14, 3.5}};
  Drive drive(SceneOf(72, {User(Kind::kTruck, 60, 72), User(Kind::kCar, 30, 72, weaves)}));
  for (const auto& [until_s, gap_m] : {std::pair(4, 60), std::pair(9, 30), std::pair(17, 60)}) {
    while (drive.time_s < until_s) drive.Step();
    ASSERT_NE(drive.MainTarget(), nullptr) << until_s;
    EXPECT_NEAR(drive.MainTarget()->fDistance, gap_m, 0.05 * gap_m) << until_s;
  }
}

TEST(OffCentreCamera, MeasuresObjectsFromTheVehiclesCentreLine) {
  for (const auto& [x_m, in_lane] : {std::pair(1.3, true), std::pair(-1.9, false)}) {
    sim::Scene scene = SceneOf(50, {User(Kind::kCar, 30, 50, x_m)});
    scene.rig.left_m = 0.3;
    scene.rig.right_m = 1.5;
    Drive drive(scene);
    drive.Run(30);
    // A car can give both a body box and a tail box, and these must end up as one object. The
    // checks below also rely on index 0 being that car.
    ASSERT_EQ(drive.out->nObjectNum, 1);
    EXPECT_NEAR(drive.out->tObject[0].fLateral, x_m, 0.1);
    EXPECT_EQ(gQmDataBus.Groups()[0].nLanePos == kOwnLane, in_lane);
  }
}

TEST(NoisyDetections, LeaveTheOutcomesAsTheyAre) {
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    sim::Scene scene = SceneOf(36, {User(Kind::kCar, 80)});
    // Box edges move by up to one camera pixel and about one box in ten is dropped. Drive seeds
    // its generator from this record, so each seed repeats its own run.
    scene.noise = {seed, 1, 0.1};
    {
      // The inner scope ends this drive before ExpectPassedInSilence starts its own, because both
      // use the one process-wide core.
      Drive drive(scene);
      ASSERT_TRUE(drive.RunUntil(kWarnFcw));
      EXPECT_NEAR(drive.TtcS(), 2.3, 0.5);
    }
    scene.road_users[0].x_m = 3.5;
    ExpectPassedInSilence(scene);
  }
}

TEST(Pedestrian, IsWarnedOfOnlyInThePathAndInTheSpeedBand) {
  const struct {
    double speed_kmh, from_m, x_m;
    std::optional<double> warned_at_m;
  } kCases[] = {
      {30, 60, 0, 18}, {50, 60, 0, 27}, {55, 60, 0, {}}, {5, 25, 0, {}}, {30, 60, 2.5, {}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.speed_kmh << " km/h, " << c.x_m << " m aside");
    Drive drive(SceneOf(c.speed_kmh, {User(Kind::kPerson, c.from_m, 0, c.x_m)}));
    ASSERT_EQ(drive.RunUntil(kAnyWarning), c.warned_at_m.has_value());
    if (!c.warned_at_m) continue;
    EXPECT_EQ(drive.event.nEventFlags, kWarnPcw);
    EXPECT_NEAR(drive.GapM(), *c.warned_at_m, 2);
  }
}

TEST(Crosswalk, IsTrackedUnderOneIdAndWarnedOf) {
  sim::Scene scene = SceneOf(18);
  scene.road.crosswalks = {{30}};
  Drive drive(scene);
  // With no road users there is no gap to stop at, so the 30 frames are the only limit.
  ASSERT_TRUE(drive.RunUntil(kWarnCrosswalk, 30));
  const int32_t id = drive.out->tObject[0].nId;
  const auto from_camera_m = [&] { return 30 + 1.695 - scene.TravelledM(drive.time_s); };
  while (from_camera_m() > 20) drive.Step();
  const _AD_OBJECT_DETECT& mark = drive.out->tObject[0];
  EXPECT_EQ(std::tuple(mark.nType, mark.nClass, mark.nId), std::tuple(4, 5, id));
  EXPECT_NEAR(mark.fDistance, from_camera_m(), 2);
  EXPECT_EQ(drive.event.nEventFlags, kWarnCrosswalk);

  while (from_camera_m() > 0) drive.Step();
  EXPECT_EQ(drive.out->nObjectNum, 0);
}

TEST(Crosswalk, OnOrAboveTheHorizonIsNoMeasurement) {
  for (const auto& [bottom_row, found] : {std::pair(40, 0), std::pair(64, 0), std::pair(70, 1)}) {
    Drive drive(SceneOf(30));
    // Fills five full rows, the last being bottom_row. They survive every Step because a scene
    // without crosswalks, with lane detection off, does not repaint the planes.
    std::fill_n(&drive.zebra[(bottom_row - 4) * kSegPlaneWidth], 5 * kSegPlaneWidth, 1);
    drive.Run(3);
    EXPECT_EQ(drive.out->nObjectNum, found) << bottom_row;
  }
}

TEST(Crosswalk, IsPredictedOverOneSkippedFrameButNeverOntoTheHorizon) {
  for (const auto& [horizon_row, kept] : {std::pair(90, 1), std::pair(127, 0)}) {
    sim::Scene scene = SceneOf(30);
    scene.rig.vanishing.y = 2 * horizon_row;
    Drive drive(scene);
    std::fill_n(&drive.zebra[40 * kSegPlaneWidth], 8 * kSegPlaneWidth, 1);
    drive.Run(3);
    ASSERT_EQ(drive.out->nObjectNum, 1);
    drive.zebra.fill(0);
    // Three frames have brought the index to 3. This makes it 4 and Step makes it 5, so frame 4
    // appears skipped, and with the plane cleared a surviving record can come only from
    // prediction.
    ++qmGetParas()->nFrameIndex;
    drive.Step();
    EXPECT_EQ(drive.out->nObjectNum, kept) << horizon_row;
    drive.Step();
    EXPECT_EQ(drive.out->nObjectNum, 0) << horizon_row;
  }
}

TEST(SpeedSign, IsReportedOnceOnItsNinthSighting) {
  Drive drive(SceneOf(50, {User(Kind::kSign, 70, 0, 4)}));
  std::vector<int> reported_in;
  while (drive.GapM() > 20) {
    drive.Step();
    if (drive.out->nObjectNum == 0) continue;
    reported_in.push_back(drive.frames);
    EXPECT_EQ(drive.out->tObject[0].nType, 7);
    EXPECT_EQ(drive.out->tObject[0].nClass, Drive::kSignCode);
  }
  // One element of value 9: Step has already counted the frame, so this is the ninth. The roughly
  // 20 frames that follow, down to 20 m, must not report the sign again.
  EXPECT_EQ(reported_in, std::vector{9});
}

// Boxes persist for a while, so that groups grow old on them, and are then replaced.
TEST(HostileDetections, NeverYieldAnUnusableRecord) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const float odd_edges[] = {0, 180, 360, 640, -50, 1e-20f, 3e38f, -1e9f, kInfinity, NAN};
  // Repeated entries weight the draw: 1 and 20 come up twice as often as the others.
  const int classes[] = {0, 1, 1, 2, 3, 4, 5, 6, 7, 10, 19, 20, 20, 21, 22, -3, 1014, 1020};
  std::mt19937 random(7);
  const auto below = [&random](size_t bound) { return static_cast<int>(random() % bound); };

  sim::Scene scene = SceneOf(0);
  scene.speed_kmh = {{20, 0}, {60, 90}, {200, 30}};
  Drive drive(scene);
  // These cells stay set for the whole run, since PaintPlanes clears only the markings and the
  // crosswalks. The same array also serves as the line colour plane.
  for (int i = 0; i < 50; ++i) drive.curb[below(kSegPlaneBytes)] = 1;
  std::vector<_QM_ALGINPUTOBJECT> detections(kMaxDetections);
  int most_objects = 0;
  for (int frame = 0; frame < 2000; ++frame) {
    for (_QM_ALGINPUTOBJECT& d : detections) {
      // The first frame fills every slot. After that a box lasts 40 frames on average, or 4.8 s,
      // and from frame 1000 on only two.
      if (frame > 0 && below(frame < 1000 ? 40 : 2) != 0) continue;
      d = Detection(classes[below(std::size(classes))], {float(below(700) - 50), float(below(300)),
                                                         float(below(90)), float(below(90))});
      // Edges are replaced one by one after the box is built, so right may end up left of left, or
      // bottom above top.
      for (float* edge : {&d.fLeft, &d.fTop, &d.fRight, &d.fBottom}) {
        if (below(20) == 0) *edge = odd_edges[below(std::size(odd_edges))];
      }
    }
    qmGetCanInfo()->fYawRate = frame < 500 ? 0 : float(below(60) - 30);
    drive.Step(detections);

    ASSERT_LE(drive.out->nObjectNum, kMaxOutputObjects);
    most_objects = std::max(most_objects, drive.out->nObjectNum);
    for (int i = 0; i < drive.out->nObjectNum; ++i) {
      const _AD_OBJECT_DETECT& object = drive.out->tObject[i];
      if (object.nType > kVehicleTrack) continue;
      // Drive::MainTarget looks at the first record alone, so a main target further down would go
      // unnoticed.
      ASSERT_TRUE(i == 0 || !object.bMainTarget) << frame;
      // One test covers all three values, because a NaN or an infinity in any of them leaves the
      // sum not finite.
      ASSERT_TRUE(std::isfinite(object.fDistance + object.fLateral + object.fRelSpeed)) << frame;
      ASSERT_GE(object.fDistance, 0.1f) << frame;
      ASSERT_LE(object.fTtc, 20) << frame;
    }
  }
  // Guards against a run that passes because hardly anything was reported.
  EXPECT_GT(most_objects, 5);
}

}  // namespace
}  // namespace qm::forward::test
