#include "src/forward/warn/lane_departure.h"

#include <gtest/gtest.h>

#include "src/forward/warn/departure_latch.h"
#include "tests/forward/drive.h"
#include "tests/forward/lane_crossings.h"
#include "tests/support/sweep.h"

namespace qm::forward::test {
namespace {

constexpr uint32_t kEitherSide = kWarnLdwLeft | kWarnLdwRight;

/// Keeps the lane for three seconds, then drifts at 0.3 m/s to the left (-1) or right (1).
sim::Scene Drift(double speed_kmh, int side) {
  sim::Scene scene = SceneOf(speed_kmh);
  scene.x_m = {{3, 0}, {8, side * 1.5}};
  return scene;
}

/// How far the vehicle's side is over the line.
double OverLineM(const Drive& drive) {
  const sim::Rig& rig = drive.scene.rig;
  return std::abs(drive.scene.x_m.At(drive.time_s)) + (rig.left_m + rig.right_m) / 2 - 1.75;
}

TEST(LaneDeparture, IsRaisedOnceTheSideIsOverTheLine) {
  for (const auto& [side, flag] : {std::pair(-1, kWarnLdwLeft), std::pair(1, kWarnLdwRight)}) {
    Drive drive(Drift(72, side));
    ASSERT_TRUE(drive.RunUntil(kEitherSide, 70));
    EXPECT_EQ(drive.event.nEventFlags, flag);
    // The touch begins 5 cm over the line and is confirmed in its second frame of 3.6 cm.
    EXPECT_NEAR(OverLineM(drive), 0.05 + 1.5 * 0.036, 0.02);
    EXPECT_NEAR(side < 0 ? drive.event.fLeftWheelDist : drive.event.fRightWheelDist,
                -OverLineM(drive), 1e-3);
  }
}

TEST(LaneDeparture, IsSilentAtLowSpeedAndWhileSignalling) {
  for (const int side : {-1, 1}) {
    EXPECT_FALSE(Drive(Drift(50, side)).RunUntil(kEitherSide, 70));
    for (const int signalled : {side, -side}) {
      Drive drive(Drift(72, side));
      (signalled < 0 ? drive.can.nTurnLeft : drive.can.nTurnRight) = 1;
      EXPECT_EQ(drive.RunUntil(kEitherSide, 70), signalled != side);
    }
  }
}

// A touch too slow to be warned of must not be warned of once the vehicle is faster, back in the
// middle of its lane.
TEST(LaneDeparture, IsSilentWhenTheSpeedRisesAfterATouchTooSlowToWarn) {
  // The factory's lowest speed for lane departures is 55 km/h.
  constexpr double kBelowKmh = 54, kAboveKmh = 60;
  // 0.5 m/s out to 0.15 m past the line and straight back: centred again from 7 s on.
  sim::Scene scene = Drift(kBelowKmh, -1);
  scene.x_m = {{3, 0}, {5, -1.0}, {7, 0}};
  scene.speed_kmh = sim::Curve({{0, kBelowKmh}, {8, kBelowKmh}, {8.5, kAboveKmh}});
  Drive drive(scene);
  drive.detect_lanes = true;
  EXPECT_FALSE(drive.RunUntil(kEitherSide, static_cast<int>(14 / kStepS)))
      << drive.time_s << " s, " << drive.scene.x_m.At(drive.time_s) << " m from the middle";
}

TEST(LaneDeparture, OffLeavesTheWheelDistancesMeasuredAndRaisesNothing) {
  for (const int32_t ldw_on : {1, 0}) {
    Drive drive(Drift(72, 1));
    _QM_WARN_PARA_INI config;
    QmGetWarnConf(&config);
    config.bLdwOn = ldw_on;
    ASSERT_EQ(QmSetWarnConf(&config), 0);
    drive.Run(20);
    // Centred between lines 3.5 m apart, 1.8 m wide.
    EXPECT_NEAR(drive.event.fLeftWheelDist, 0.85, 1e-3) << ldw_on;
    EXPECT_NEAR(drive.event.fRightWheelDist, 0.85, 1e-3) << ldw_on;
    EXPECT_EQ(drive.RunUntil(kEitherSide, 50), ldw_on == 1);
    if (ldw_on == 0) {
      EXPECT_NEAR(drive.event.fRightWheelDist, -OverLineM(drive), 1e-3);
    }
  }
}

TEST(LaneDeparture, SwitchedOffDuringItsHoldRaisesNothingMore) {
  Drive drive(Drift(72, 1));
  ASSERT_TRUE(drive.RunUntil(kEitherSide, 70));
  _QM_WARN_PARA_INI config;
  QmGetWarnConf(&config);
  config.bLdwOn = 0;
  ASSERT_EQ(QmSetWarnConf(&config), 0);
  // A departure is held for 50 frames, six seconds.
  EXPECT_FALSE(drive.RunUntil(kEitherSide, 50));
}

// With the real lane detector, since it is the one that decides what distances are measured from.
TEST(LaneDeparture, AllowsForACameraOffTheCentreLine) {
  for (const int side : {-1, 1}) {
    sim::Scene scene = Drift(72, side);
    scene.rig.left_m = 0.5;
    scene.rig.right_m = 1.3;
    Drive drive(scene);
    drive.detect_lanes = true;
    drive.Run(22);
    EXPECT_NEAR(drive.event.fLeftWheelDist, 0.85, 0.1);
    EXPECT_NEAR(drive.event.fRightWheelDist, 0.85, 0.1);
    ASSERT_TRUE(drive.RunUntil(kEitherSide, 50)) << side;
    EXPECT_GT(OverLineM(drive), 0.05) << side;
    EXPECT_LT(OverLineM(drive), 0.2) << side;
  }
}

TEST(LaneDeparture, ComesAtTheSamePlaceWhateverTheBonnetAndTheBend) {
  const struct {
    double height_m, front_m, left_m, right_m;
  } kVehicles[] = {{2, 0, 1.25, 1.25}, {2, 2.2, 0.85, 1.65}, {1.3, 1.9, 0.6, 1.2}};
  for (const auto& vehicle : kVehicles) {
    for (const double curvature_per_m : {0.0, 1 / 250.0}) {
      SCOPED_TRACE(testing::Message() << &vehicle - kVehicles << ' ' << curvature_per_m);
      sim::Scene scene = Drift(72, 1);
      scene.road.curvature_per_m = curvature_per_m;
      scene.rig.focal_px = 1500;
      scene.rig.camera_height_m = vehicle.height_m;
      scene.rig.front_m = vehicle.front_m;
      scene.rig.left_m = vehicle.left_m;
      scene.rig.right_m = vehicle.right_m;
      Drive drive(scene);
      drive.detect_lanes = true;
      ASSERT_TRUE(drive.RunUntil(kWarnLdwRight, 70));
      EXPECT_NEAR(OverLineM(drive), 0.125, 0.075);
    }
  }
}

/// Three lanes, the own one between lines of `style`.
sim::Scene ThreeLanes(double speed_kmh, sim::LaneLine::Style style) {
  sim::Scene scene = SceneOf(speed_kmh);
  scene.road.lines = {{-5.25}, {-1.75, style}, {1.75, style}, {5.25}};
  return scene;
}

// The drifts of lane-departure tests, over the two kinds of line, to either side, and with the
// dashes at several places when the side reaches the line. Over dashes the sideways speed often
// goes unmeasured, which must not lose a slow drift.
TEST(LaneDeparture, IsRaisedForSteadyDriftsOverSolidAndDashedLines) {
  using Style = sim::LaneLine::Style;
  // The lane detector sees a line's offset to within this.
  constexpr double kMeasuredToM = 0.03;
  constexpr int kDashPlaces = 3;
  for (const Style style : {Style::kSolid, Style::kDashed}) {
    for (const double speed_kmh : {60, 75, 90, 110, 130}) {
      for (const double rate_mps : {0.1, 0.15, 0.2, 0.3, 0.5, 0.8}) {
        for (const int side : {-1, 1}) {
          for (int place = 0; place < kDashPlaces; ++place) {
            // Each place moves the crossing by a third of the 15 m from dash to dash.
            const double start_s = 3 + place * (15.0 / kDashPlaces) / (speed_kmh / 3.6);
            SCOPED_TRACE(testing::Message()
                         << (style == Style::kDashed ? "dashed " : "solid ") << speed_kmh
                         << " km/h " << side * rate_mps << " m/s from " << start_s << " s");
            sim::Scene scene = ThreeLanes(speed_kmh, style);
            scene.x_m = {{start_s, 0}, {start_s + 2.2 / rate_mps, side * 2.2}};
            Drive drive(scene);
            drive.detect_lanes = true;
            _QM_WARN_PARA_INI config;
            QmGetWarnConf(&config);
            // The side touches the line once it is this far over it. The touch is confirmed in its
            // second frame, so one or two frames of drift later.
            const double touch_from_m = -config.nLdwDistance / 100.0;
            const int frames = static_cast<int>((start_s + 1.5 / rate_mps) / kStepS);
            ASSERT_TRUE(drive.RunUntil(kEitherSide, frames));
            EXPECT_EQ(drive.event.nEventFlags & kEitherSide,
                      side < 0 ? kWarnLdwLeft : kWarnLdwRight);
            const double frame_m = rate_mps * kStepS;
            EXPECT_GE(OverLineM(drive), touch_from_m + frame_m - kMeasuredToM);
            EXPECT_LE(OverLineM(drive), touch_from_m + 2 * frame_m + kMeasuredToM);
            // Regulations want the warning before the tyre's outside is 0.3 m past the marking.
            EXPECT_LT(OverLineM(drive), sim::kLineWidthM / 2 + 0.3);
          }
        }
      }
    }
  }
}

// A driver who catches a departure and overcorrects crosses the other line a few seconds later:
// that is a departure of its own, even while the first one's warning is still held.
TEST(LaneDeparture, IsRaisedForTheOtherSideWhileTheFirstIsHeld) {
  using Style = sim::LaneLine::Style;
  for (const Style style : {Style::kSolid, Style::kDashed}) {
    for (const int side : {-1, 1}) {
      SCOPED_TRACE(testing::Message() << (style == Style::kDashed ? "dashed " : "solid ") << side);
      // 0.5 m/s out to 0.2 m past the line, then back across the lane at 0.8 m/s: the side reaches
      // the other line 2.375 s after turning, at 7.475 s.
      sim::Scene scene = ThreeLanes(100, style);
      scene.x_m = {{3, 0}, {5.1, side * 1.05}, {7.725, -side * 1.05}};
      Drive drive(scene);
      drive.detect_lanes = true;
      const uint32_t first = side < 0 ? kWarnLdwLeft : kWarnLdwRight;
      const uint32_t second = first == kWarnLdwLeft ? kWarnLdwRight : kWarnLdwLeft;
      ASSERT_TRUE(drive.RunUntil(first, static_cast<int>(5.1 / kStepS)));
      const bool warned = drive.RunUntil(second, static_cast<int>(3.0 / kStepS));
      EXPECT_TRUE(warned);
      if (!warned) continue;
      EXPECT_GT(drive.time_s, 7.475);
      EXPECT_LT(OverLineM(drive), sim::kLineWidthM / 2 + 0.3);
    }
  }
}

/// True when no departure is raised in `duration_s` of `x_m` at each of `speeds_kmh`, over solid
/// and over dashed lines.
testing::AssertionResult IsSilent(const sim::Curve& x_m, double duration_s,
                                  std::initializer_list<double> speeds_kmh) {
  using Style = sim::LaneLine::Style;
  for (const Style style : {Style::kSolid, Style::kDashed}) {
    for (const double speed_kmh : speeds_kmh) {
      sim::Scene scene = ThreeLanes(speed_kmh, style);
      scene.x_m = x_m;
      Drive drive(scene);
      drive.detect_lanes = true;
      if (drive.RunUntil(kEitherSide, static_cast<int>(duration_s / kStepS))) {
        return testing::AssertionFailure()
               << (style == Style::kDashed ? "dashed " : "solid ") << speed_kmh << " km/h, at "
               << drive.time_s << " s, the side " << OverLineM(drive) << " m over the line";
      }
    }
  }
  return testing::AssertionSuccess();
}

TEST(LaneDeparture, IsSilentForTenMinutesStraightOrWeaving) {
  // Two minutes, one round of the weave's changing pace, where sweeps are sampled.
  const double length_s = static_cast<double>(::test::SweepCount(600, 120));
  // Once across and back in 4 to 30 s, ever more slowly and back, up to 0.47 m/s sideways.
  const auto changing_frequency_hz = [](double t_s) {
    return 1 / (4 + 26 * (0.5 - 0.5 * std::cos(2 * M_PI * t_s / 120)));
  };
  EXPECT_TRUE(IsSilent(0, length_s, {60, 130}));
  EXPECT_TRUE(IsSilent(Weave(0.3, length_s, changing_frequency_hz), length_s, {60, 130}));
}

TEST(LaneDeparture, IsSilentWhileHoldingCloseToALine) {
  // Centred, 1.8 m wide between lines 3.5 m apart, the sides are 0.85 m from the lines. The
  // vehicle drifts at 0.2 m/s to 5 cm inside one and stays there for 20 s.
  constexpr double kToNearLineM = 0.85 - 0.05;
  constexpr double kArrivesS = 3 + kToNearLineM / 0.2;
  for (const int side : {-1, 1}) {
    EXPECT_TRUE(
        IsSilent({{3, 0}, {kArrivesS, side * kToNearLineM}}, kArrivesS + 20, {60, 100, 130}))
        << side;
  }
}

/// The frames that confirm a touch, from the gaps to the left line (m), the sideways speeds (m/s)
/// and the channel's times (ms) of each frame; without times, frames come every 0.12 s. The gap to
/// the right line follows from the lane's 3.5 m.
std::vector<int> Confirmations(float touch_position_m, const std::vector<float>& gaps_m,
                               const std::vector<float>& speeds_mps,
                               std::vector<int64_t> times_ms = {}) {
  for (size_t i = times_ms.size(); i < gaps_m.size(); ++i) times_ms.push_back(120 * int64_t(i));
  const _QM_SETTINGS settings = sim::FactorySettings({});
  set_touch_lane_pos(touch_position_m);
  DepartureDetector detector;
  std::vector<int> frames;
  for (size_t i = 0; i < gaps_m.size(); ++i) {
    __QM_ROAD_INFO road{};
    road.line[kMainLeft].nLineId = kMainLeft;
    road.line[kMainLeft].fLineAge = 16;
    road.line[kMainLeft].ptNearImg.x = 260;
    road.line[kMainRight].nLineId = kLineAbsent;
    road.fLeftDist = 0.9f + gaps_m[i];
    road.fLaneVelocity = speeds_mps[i];
    if (detector.QmMainProcessLDWFunction(settings, road, times_ms[i]) != 0) {
      frames.push_back(int(i));
    }
  }
  return frames;
}

/// The same for a course of frames, each a letter, `step_ms` apart.
std::vector<int> Confirmations(float touch_position_m, std::string_view course,
                               int64_t step_ms = 120) {
  std::vector<float> gaps_m, speeds_mps;
  std::vector<int64_t> times_ms;
  for (const char frame : course) {
    times_ms.push_back(step_ms * int64_t(times_ms.size()));
    // Gaps to the left line, m: centred, nearer the left line than the middle third, touching it
    // and over it.
    gaps_m.push_back(frame == 'T' ? -0.1f : frame == 'O' ? -0.6f : frame == 'n' ? 0.85f : 0.4f);
    // Exactly 0 is what the lane detector reports of a speed it could not measure.
    speeds_mps.push_back(frame == 'n' || frame == 'u' ? 0 : frame == 'r' ? 0.3f : -0.3f);
  }
  return Confirmations(touch_position_m, gaps_m, speeds_mps, times_ms);
}

TEST(DepartureDetector, ConfirmsOnlyATouchThatFollowsNormalDriving) {
  // n normal, d drifting left, u near the left line with the speed unmeasured, r there but moving
  // right, T touching, O over the line.
  // The hold lasts less than 2.88 s: 23 frames of 0.12 s after the drift, not 24.
  const std::string unmeasured_held(24, 'u');
  const struct {
    float position_m;
    std::string course;
    std::vector<int> confirmed;
  } kCases[] = {
      {-0.05f, "nddTTT", {4}},
      {-0.05f, "nTTT", {}},
      {-0.05f, "ddTT", {}},
      {-0.05f, "nOdTT", {}},
      {0.09f, "ndTT", {3}},
      {0.1f, "ndTT", {2}},
      {0.2f, "nTT", {1}},
      {0.2f, "T", {}},
      {0.5f, "ndTT", {3}},
      // A side that reaches the line touches it on and off at first.
      {-0.05f, "nddTdTT", {6}},
      // An unmeasured speed keeps the drift while the vehicle stays near the line, through a first
      // touch, for the length of the hold at most.
      {-0.05f, "nduuuTT", {6}},
      {-0.05f, "nduTuTT", {6}},
      {-0.05f, "nd" + unmeasured_held.substr(1) + "TT", {26}},
      {-0.05f, "nd" + unmeasured_held + "TT", {}},
      // A side that passes the touching band in one frame: the frame over the line stands for the
      // second touch, once.
      {-0.05f, "ndTO", {3}},
      {-0.05f, "ndTOO", {3}},
      {-0.05f, "ndTTO", {3}},
      {-0.05f, "nduTO", {4}},
      {-0.05f, "ndO", {}},
      {-0.05f, "nTO", {}},
      {-0.05f, "ndTuO", {}},
      {0.2f, "ndTO", {2}},
      {-0.05f, "ndnuTT", {}},
      {-0.05f, "ndruTT", {}},
      {-0.05f, "nTuTT", {}},
      {0.2f, "nduuT", {4}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Confirmations(c.position_m, c.course), c.confirmed) << c.position_m << c.course;
  }
  EXPECT_EQ(Confirmations(-0.05f, std::string(400, 'n') + "dTT"), std::vector{402});
}

// The hold on an unmeasured speed is 2.88 s of the channel's time at any frame rate, and a clock
// that goes back ends it.
TEST(DepartureDetector, HoldsAnUnmeasuredDriftForATimeNotACountOfFrames) {
  const struct {
    int64_t step_ms;
    int held_frames;  ///< The most frames after the drift within 2.88 s: under 2880 / step.
  } kRates[] = {{40, 71}, {120, 23}, {500, 5}, {1000, 2}};
  for (const auto& r : kRates) {
    const std::string held(size_t(r.held_frames), 'u');
    EXPECT_EQ(Confirmations(-0.05f, "nd" + held + "TT", r.step_ms), std::vector{r.held_frames + 3})
        << r.step_ms;
    EXPECT_EQ(Confirmations(-0.05f, "nd" + held + "uTT", r.step_ms), std::vector<int>{})
        << r.step_ms;
  }
  // n, d, u, T, T with the clock set back 10 s before the unmeasured frame.
  const std::vector<float> gaps_m = {0.85f, 0.4f, 0.4f, -0.1f, -0.1f};
  const std::vector<float> speeds_mps = {0, -0.3f, 0, -0.3f, -0.3f};
  EXPECT_EQ(Confirmations(-0.05f, gaps_m, speeds_mps, {20000, 20120, 10240, 10360, 10480}),
            std::vector<int>{});
  EXPECT_EQ(Confirmations(-0.05f, gaps_m, speeds_mps, {20000, 20120, 20240, 20360, 20480}),
            std::vector{4});
}

// The gaps alone show a drift when the sideways speed reads 0 throughout: a touch reached while
// the gap fell frame by frame is confirmed, one reached by a jump of the line is not.
TEST(DepartureDetector, TakesAGapThatFallsFrameByFrameForADrift) {
  // A slow drift of 0.05 m/s at 0.12 s a frame: 6 mm a frame from 0.2 m inside the line. The side
  // touches from 5 cm over it, at 0.2 - 0.006 i < -0.05, first in frame 42; confirmed in the next.
  std::vector<float> slow_m;
  for (int i = 0; i < 50; ++i) slow_m.push_back(0.2f - 0.006f * static_cast<float>(i));
  const struct {
    const char* what;
    std::vector<float> gaps_m;
    std::vector<int> confirmed;
  } kCases[] = {
      {"a fast drift over dashes", {0.85f, 0.73f, 0.36f, 0.11f, -0.1f, -0.2f}, {5}},
      {"a fast drift passing the band in a frame", {0.85f, 0.73f, 0.36f, 0.11f, -0.1f, -0.6f}, {5}},
      {"a slow drift", slow_m, {43}},
      {"a line that jumps in", {0.85f, 0.85f, 0.85f, 0.85f, -0.1f, -0.1f}, {}},
      {"one fall before the touch", {0.85f, 0.85f, 0.4f, -0.1f, -0.1f}, {}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Confirmations(-0.05f, c.gaps_m, std::vector<float>(c.gaps_m.size(), 0)), c.confirmed)
        << c.what;
  }
}

// A touch of the other line starts a hold of its own.
TEST(DepartureLatch, HoldsTheNewestSideForFiftyFramesAndEndsWhenTheCounterRestarts) {
  __QM_ROAD_INFO road{};
  road.line[kMainLeft].nLineType = 20;
  road.line[kMainRight].nLineType = 21;
  const struct {
    uint32_t frame, touch;
    DepartureSide side;
    bool solid;
  } kFrames[] = {
      {1000, kWarnLdwLeft, kDepartureLeft, true}, {1020, kWarnLdwRight, kDepartureRight, false},
      {1070, 0, kDepartureRight, false},          {1071, 0, kNoDeparture, false},
      {1080, kWarnLdwLeft, kDepartureLeft, true}, {3, 0, kNoDeparture, false},
  };
  DepartureLatch latch;
  for (const auto& f : kFrames) {
    const DepartureLatch::Warning warning = latch.Update(f.touch, {}, road, f.frame);
    EXPECT_EQ(std::pair(warning.side, warning.solid_line), std::pair(f.side, f.solid)) << f.frame;
  }
}

}  // namespace
}  // namespace qm::forward::test
