#include "src/forward/ranging/distance_filter.h"
#include "src/forward/ranging/real_size.h"
#include "src/forward/ranging/reference_distance.h"
#include "src/forward/ranging/relative_speed.h"
#include "src/forward/ranging/series.h"
#include "tests/forward/core_fixture.h"

namespace qm::forward::test {
namespace {

using sim::Kind;
using Ranging = Core;

TEST(RealSize, IsLearnedRatherThanAssumed) {
  const struct {
    Kind kind;
    sim::Size size;
  } kObjects[] = {{Kind::kCar, {1.55, 1.5, 4}},
                  {Kind::kCar, {2.05, 1.9, 5}},
                  {Kind::kTruck, {2.0, 3.8, 8}},
                  {Kind::kPerson, {0.55, 1.4, 0.3}}};
  for (const auto& object : kObjects) {
    sim::Scene scene = SceneOf(40, {User(object.kind, 35, 40)});
    scene.road_users[0].size = object.size;
    Drive drive(scene);
    drive.Run(40);
    ASSERT_NE(drive.MainTarget(), nullptr);
    EXPECT_NEAR(drive.MainTarget()->fWidth, object.size.width_m, 0.03);
    EXPECT_NEAR(drive.MainTarget()->fHeight, object.size.height_m, 0.05);
    EXPECT_NEAR(drive.MainTarget()->fDistance, 35, 0.5);
  }
}

TEST(AssumedWidth, OfAVanTakenForACarStaysJustUnderTwoMetresWithinItsBand) {
  const struct {
    int32_t car_votes, min_mm, max_mm;
    float expected_m;
  } kCases[] = {
      {4, 1800, 2250, 1.9999999f}, {4, 2100, 2200, 2.1f}, {4, 1700, 1900, 1.9f},
      {4, 1999, 2000, 1.9999999f}, {3, 1800, 2250, 2.1f}, {3, 1700, 1900, 1.9f},
  };
  for (const auto& c : kCases) {
    _AD_GROUP group{};
    group.nClass = kVan;
    group.nVoteCar = c.car_votes;
    group.nVoteTruck = 2;
    group.nMinWidthMm = c.min_mm;
    group.nMaxWidthMm = c.max_mm;
    const float width_m = get_group_width(group);
    EXPECT_NEAR(width_m, c.expected_m, 1e-6) << &c - kCases;
    EXPECT_EQ(width_m < 2, c.expected_m < 2) << &c - kCases;
  }
}

TEST_F(Ranging, ASizeBandGivesWayOnlyToABoxThatChangesTheSameWay) {
  const struct {
    float growth, measured_m, expected_m;
  } kCases[] = {{1.3f, 2.5f, 2.1f}, {0.7f, 1.0f, 1.52f}, {1.1f, 2.5f, 2.5f},
                {0.7f, 2.5f, 2.5f}, {1.3f, 1.0f, 1.0f},  {1.3f, 1.8f, 1.8f}};
  const Frame frame = CurrentFrame();
  for (const auto& c : kCases) {
    _AD_GROUP& group = AddGroup(kCar);
    group.nMinWidthMm = group.nMinHeightMm = 1600;
    group.nMaxWidthMm = group.nMaxHeightMm = 2000;
    group.fWidth = group.fHeight = c.measured_m;
    group.fWidthFocal = c.measured_m * frame.FocalX();
    group.fHeightFocal = c.measured_m * frame.FocalY();
    ModifyGroupDisPara(frame, Area(group.stRect) / c.growth, group);
    for (const float size_m : {group.fWidth, group.fHeight, group.fWidthFocal / frame.FocalX(),
                               group.fHeightFocal / frame.FocalY()}) {
      EXPECT_NEAR(size_m, c.expected_m, 0.002) << c.growth << " " << c.measured_m;
    }
  }
}

// The gate widens when the own speed changes by 5 m/s or more in 0.12 s, whatever the step over
// which the speed filter saw that change.
TEST(DistanceGate, WidensAtTheSameAccelerationAtAnyStep) {
  const struct {
    float step_s, change_mps;  // The speed filter's change over one step.
    float expected_m;
  } kCases[] = {
      {0.12f, 4.9f, 3.996f},  {0.12f, 5.1f, 9.6f},  // 40.8 and 42.5 m/s2
      {0.04f, 1.6f, 3.996f},  {0.04f, 1.7f, 9.6f},  // 40 and 42.5 m/s2
      {0.36f, 14.7f, 3.996f}, {0.36f, 15.3f, 9.6f},
  };
  const _QM_SETTINGS settings{};
  for (const auto& c : kCases) {
    SelfStatus ego{};
    ego.stSpeedKf.x[1] = c.change_mps;
    const Frame frame{1, 0, 0, c.step_s, 0, settings, ego};
    EXPECT_EQ(DistanceGate(frame), c.expected_m) << c.step_s << " " << c.change_mps;
  }
}

TEST(Distance, HoldsWhenTheVehiclePitches) {
  Drive drive(SceneOf(72, {User(Kind::kCar, 40, 72)}));
  drive.Run(60);
  // By the ground contact alone this is an error of 6 m.
  for (int i = 0; i < 40; ++i) {
    drive.scene.rig.vanishing.y = 360 + 8 * std::sin(0.7 * i);
    drive.Step();
    ASSERT_NE(drive.MainTarget(), nullptr);
    EXPECT_NEAR(drive.MainTarget()->fDistance, 40, 1);
    EXPECT_EQ(drive.event.nEventFlags, 0u);
  }
}

TEST(Distance, IsKeptWhenTheWheelsSinkBelowTheImage) {
  // Creeps up to 3 m behind a standing car; the road is visible from 5.4 m.
  sim::Scene scene = SceneOf(0, {User(Kind::kCar, 21)});
  scene.speed_kmh = {{0, 10.8}, {12, 0}};
  Drive drive(scene);
  drive.Run(130);
  ASSERT_NE(drive.MainTarget(), nullptr);
  EXPECT_NEAR(drive.MainTarget()->fDistance, 3, 0.3);
  EXPECT_EQ(drive.MainTarget()->fTtc, kNoTtcS);
}

TEST(Distance, FollowsTheBodyWhenTheTailIsNoLongerDetected) {
  Drive drive(SceneOf(72, {User(Kind::kCar, 60, 54)}));
  drive.Run(30);
  while (drive.GapM() > 18) drive.Step({drive.Detections(drive.time_s + kStepS).front()});
  ASSERT_NE(drive.MainTarget(), nullptr);
  EXPECT_NEAR(drive.MainTarget()->fDistance, drive.GapM(), 1);
  EXPECT_EQ(drive.event.nEventFlags, kWarnHmw);
}

TEST_F(Ranging, AJumpIsFollowedOnlyInPart) {
  const struct {
    float measured_m, restarted_at_m;
  } kJumps[] = {{20, 0.6f * 30 + 0.4f * 20}, {40, 30 + 0.05f * 40}};
  for (const auto& jump : kJumps) {
    // A group without learned sizes or trusted edges, so that its ground distance decides.
    _AD_GROUP& group = AddGroup(kCar, {300, 200, 10, 10});
    InitStartPos(CurrentFrame(), group, 30);
    group.nHistNum = 8;
    group.fCalDist = jump.measured_m + 1.695f;
    ComputeDist(CurrentFrame(), group);
    EXPECT_NEAR(group.fDistance, jump.restarted_at_m, 1e-3);
    EXPECT_EQ(group.nDistUnstable, 5);
  }
}

// A group believed standing at 30 m, measured again after one step. Over the tuned step the gate
// is 3.996 m; over 0.5 s a speed off by 7.5 m/s adds 7.5 x 0.38 = 2.85 m to it for a nearer
// measurement, so a car closing at 10 m/s seen every 0.5 s (5 m nearer) is believed, while the same
// 5 m in 0.12 s (41 m/s), 7.5 m after 0.5 s, or 5 m farther after 0.5 s, still adds to the
// group's unsteadiness.
TEST_F(Ranging, ANearerDistanceAfterALongStepIsBelievedAsFarAsTheSpeedsDoubtReaches) {
  const struct {
    float step_s, measured_m;
    bool unsteady;
  } kCases[] = {{0.5f, 25, false}, {0.5f, 22.5f, true}, {0.12f, 25, true}, {0.5f, 35, true}};
  for (const auto& c : kCases) {
    _AD_GROUP& group = AddGroup(kCar, {300, 200, 10, 10});
    Frame frame = CurrentFrame();
    frame.step_s = c.step_s;
    InitStartPos(frame, group, 30);
    group.nHistNum = 8;
    group.fCalDist = c.measured_m + 1.695f;
    const int32_t unsteady_before = group.nDistUnstable;
    ComputeDist(frame, group);
    EXPECT_EQ(group.nDistUnstable > unsteady_before, c.unsteady)
        << c.step_s << " s to " << c.measured_m << " m";
  }
}

TEST_F(Ranging, AWrongFirstDistanceIsForgotten) {
  _AD_GROUP& group = AddGroup(kCar);
  InitStartPos(CurrentFrame(), group, 80);
  group.nHistNum = 2;
  group.fCalDist = 31.695f;
  ComputeDist(CurrentFrame(), group);
  EXPECT_EQ(group.nHistNum, 1);
  EXPECT_NEAR(group.stDispHist[0].forward, 30, 1e-3);
}

TEST_F(Ranging, TimeToCollisionConvergesOnceTheHistoryIsLongEnough) {
  const struct {
    int entries;
    float speed_mps, latency_s, expected_s;
  } kCases[] = {
      {20, -10, 0, 3}, {20, -10, 0.5f, 2.5f}, {12, -10, 0, 10}, {20, 0, 0, 20}, {20, 5, 0, 20}};
  for (const auto& c : kCases) {
    _AD_GROUP& group = AddGroup(kCar);
    group.nHistNum = c.entries;
    group.fDistance = 30;
    group.fRelSpeed = c.speed_mps;
    ego.fTimeComp = c.latency_s;
    for (int i = 0; i < 10; ++i) ComputeTTC(CurrentFrame(), group);
    EXPECT_NEAR(group.fTtc, c.expected_s, 0.01) << &c - kCases;
  }
}

// 30 m closing at 10 m/s is 3 s away, whether the own speed reads standing or moving: the time
// is the scene's, and a sensor dead at 0 must not leave it to come down from 20 s at its release.
TEST_F(Ranging, TimeToCollisionDoesNotReadTheOwnSpeed) {
  for (const float own_mps : {0.0f, 13.9f}) {
    _AD_GROUP& group = AddGroup(kCar);
    group.nHistNum = 20;
    group.fDistance = 30;
    group.fRelSpeed = -10;
    ego.fTimeComp = 0;
    ego.stSpeedKf.x[0] = own_mps;
    for (int i = 0; i < 10; ++i) ComputeTTC(CurrentFrame(), group);
    EXPECT_NEAR(group.fTtc, 3, 0.01) << own_mps << " m/s";
  }
}

// Below 10 s the time keeps a tenth of its old value over 0.12 s: from 8 s toward 3 s, 3.5 s after
// one tuned step, 3.05 s after two, whether they come as one step of 0.24 s or as two.
TEST_F(Ranging, TimeToCollisionForgetsAtOneRatePerSecondWhateverTheStep) {
  const struct {
    float step_s;
    int steps;
    float expected_s;
  } kCases[] = {{0.12f, 1, 3.5f}, {0.12f, 2, 3.05f}, {0.24f, 1, 3.05f}, {0.06f, 2, 3.5f}};
  for (const auto& c : kCases) {
    _AD_GROUP& group = AddGroup(kCar);
    group.nHistNum = 20;
    group.fDistance = 30;
    group.fRelSpeed = -10;
    group.fTtc = 8;
    ego.fTimeComp = 0;
    Frame frame = CurrentFrame();
    frame.step_s = c.step_s;
    for (int i = 0; i < c.steps; ++i) ComputeTTC(frame, group);
    EXPECT_NEAR(group.fTtc, c.expected_s, 1e-4) << c.step_s << " s x " << c.steps;
  }
}

// A group is as old as 12 entries at the tuned step once its history spans 1.26 s (11 steps, to
// within half a step) with five entries at least to measure its speed from.
TEST(History, CountsItsAgeInTime) {
  const struct {
    int step_ms;
    int entries;
    bool old_enough;
  } kCases[] = {{120, 11, false}, {120, 12, true}, {110, 12, true}, {250, 6, false},
                {250, 7, true},   {500, 4, false}, {500, 5, true},  {1000, 5, true}};
  for (const auto& c : kCases) {
    _AD_GROUP group{};
    group.nHistNum = c.entries;
    for (int i = 0; i < c.entries; ++i) group.llTimeHist[i] = 10'000 + int64_t{i} * c.step_ms;
    EXPECT_EQ(HasHistoryOf(group, 12), c.old_enough) << c.entries << " x " << c.step_ms << " ms";
  }
}

TEST(Series, Statistics) {
  float values[] = {1, 2, 3, 100, 0};
  EXPECT_NEAR(_std_array(3, values), std::sqrt(2.0 / 3), 1e-6);
  EXPECT_EQ(_std_array(2, values + 3), 31);
  EXPECT_EQ(qmAvgDifference(values, 4), 33);
  EXPECT_FLOAT_EQ(qmAvgMoving(values, 4), 3 + (3 - 1) / 3.0f);
}

}  // namespace
}  // namespace qm::forward::test
