#include <gtest/gtest.h>

#include "tests/forward/lane_crossings.h"

namespace qm::forward::test {
namespace {

/// The warning is due before the vehicle's side is 0.3 m past the marking's outer edge.
constexpr double kLatestPastMiddleM = sim::kLineWidthM / 2 + 0.3;
/// Faster drifts may come later by this many frames of drift: the lane fit can stand still for two
/// frames in a gap, and the touch is confirmed in the frame after the first.
constexpr int kLateFrames = 3;
/// Up to this sideways speed no such lateness is allowed.
constexpr double kPromptUpToMps = 0.6;

std::string Describe(const Crossing& c) {
  return c.marking.Name() + " " + std::to_string(c.speed_kmh) + " km/h " +
         std::to_string(c.side * c.rate_mps) + " m/s, phase " + std::to_string(c.phase);
}

void ExpectWarnedInTime(const Crossing& c) {
  const CrossingResult result = Cross(c);
  EXPECT_TRUE(result.warned) << Describe(c) << (result.wrong_side ? ": the other side" : "");
  if (!result.warned) return;
  const double late_m = c.rate_mps > kPromptUpToMps ? kLateFrames * kStepS * c.rate_mps : 0;
  EXPECT_LT(result.past_m, kLatestPastMiddleM + late_m) << Describe(c);
  // The side touches the line once it is 5 cm over it.
  EXPECT_GT(result.past_m, 0.05) << Describe(c);
}

// A sample of crossings over every common dash pattern: a grid of speeds and sideways speeds with
// the dashes at a different place each time, and the hardest crossings found in a wider sweep.
TEST(LaneCrossings, AreWarnedOverEveryDashPatternAndSpeed) {
  int place = 0;
  for (const DashPattern& pattern : kDashPatterns) {
    for (const double speed_kmh : {55.0, 90.0, 130.0}) {
      for (const double rate_mps : {0.1, 0.4, 1.0}) {
        for (const int side : {-1, 1}) {
          ExpectWarnedInTime({pattern, speed_kmh, rate_mps, side, (place++ % 8) / 8.0});
        }
      }
    }
  }
  // Over the longest gaps, slow drifts whose sideways speed went unmeasured for up to 2.6 s; and
  // fast drifts whose lane fit stood still in a gap and then passed the touching band in a frame.
  const DashPattern k4in12{4, 12}, k6in15{6, 15}, k6in18{6, 18};
  const Crossing kHardest[] = {
      {k6in18, 55, 0.1, -1, 7 / 8.0},  {k6in18, 70, 0.1, -1, 6 / 8.0},
      {k6in18, 110, 0.1, -1, 3 / 8.0}, {k6in18, 110, 0.1, -1, 5 / 8.0},
      {k4in12, 55, 1, 1, 7 / 8.0},     {k4in12, 60, 1, -1, 5 / 8.0},
      {k4in12, 110, 1, -1, 5 / 8.0},   {k6in15, 60, 1, 1, 6 / 8.0},
      {k6in18, 55, 1, -1, 6 / 8.0},    {k6in18, 60, 1, 1, 1 / 8.0},
      {k6in18, 80, 1, 1, 4 / 8.0},     {k6in18, 100, 1, 1, 1 / 8.0},
      {k6in18, 120, 1, -1, 5 / 8.0},
  };
  for (const Crossing& c : kHardest) ExpectWarnedInTime(c);
}

// Drifts slower than 0.1 m/s are warned of too, down to 0.03 m/s: the gap to the line, falling
// frame by frame, shows them where the sideways speed reads 0.
TEST(LaneCrossings, VerySlowDriftsAreWarnedInTime) {
  int place = 0;
  for (const DashPattern& pattern : {kSolidLine, DashPattern{6, 18}}) {
    for (const double rate_mps : {0.03, 0.05}) {
      const int side = place % 2 == 0 ? -1 : 1;
      ExpectWarnedInTime({pattern, 90, rate_mps, side, (place++ % 4) / 4.0});
    }
  }
}

// Where a line has two stripes side by side, the lane's line is measured from: over a double line
// of two solid stripes 0.3 m apart, the pair's middle; over dashes inside a solid stripe, the solid
// stripe; over a solid stripe inside dashes, the solid stripe, the inner one.
TEST(LaneCrossings, ACompositeLineIsMeasuredFromTheStripeThatIsFollowed) {
  const struct {
    const char* what;
    bool dashed;
    double x_m, beside_m;  // the stripe of `x_m` carries the dashes, if any
    double measured_m;     // from the vehicle's centre line
  } kCases[] = {
      {"a double line", false, 1.75, 0.3, 1.75 + 0.15},
      {"dashes inside a solid stripe", true, 1.75, 0.3, 1.75 + 0.3},
      {"a solid stripe inside dashes", true, 2.05, -0.3, 1.75},
  };
  for (const auto& c : kCases) {
    sim::Scene scene = LanesOf(80, kSolidLine);
    sim::LaneLine right{c.x_m};
    if (c.dashed) {
      right.style = sim::LaneLine::Style::kDashed;
      right.dash_m = 6;
      right.period_m = 18;
    }
    right.beside_m = c.beside_m;
    sim::LaneLine left = right;
    left.x_m = -c.x_m;
    left.beside_m = -c.beside_m;
    scene.road.lines = {{-5.25}, left, right, {5.25}};
    Drive drive(scene);
    drive.detect_lanes = true;
    drive.Run(static_cast<int>(5 / kStepS));  // the lines are taken up
    for (int frame = 0; frame < 50; ++frame) {
      drive.Step();
      const __QM_ROAD_INFO& road = *qm_get_roadinfo();
      ASSERT_GT(road.line[kMainLeft].nLineId, 0) << c.what;
      ASSERT_GT(road.line[kMainRight].nLineId, 0) << c.what;
      EXPECT_NEAR(road.fLeftDist, c.measured_m, 0.05) << c.what << ", " << drive.time_s << " s";
      EXPECT_NEAR(road.fRightDist, c.measured_m, 0.05) << c.what << ", " << drive.time_s << " s";
    }
  }
}

std::string Describe(const char* drive, DashPattern pattern, double speed_kmh,
                     const FalseWarning& warning) {
  return std::string(drive) + " over " + pattern.Name() + " at " + std::to_string(speed_kmh) +
         " km/h: warned at " + std::to_string(warning.t_s) + " s with the side " +
         std::to_string(warning.past_m) + " m past the line";
}

// Drives that keep to their lane, or leave it signalling, over every dash pattern.
TEST(LaneCrossings, DrivesThatKeepTheirLaneRaiseNothing) {
  const auto changing_frequency_hz = [](double t_s) {
    return 1 / (4 + 26 * (0.5 - 0.5 * std::cos(2 * M_PI * t_s / 120)));
  };
  // Centred, 1.8 m wide between lines 3.5 m apart, the sides are 0.85 m from the lines.
  constexpr double kToNearLineM = 0.85 - 0.05;
  constexpr double kArrivesS = 3 + kToNearLineM / 0.2;
  int turn = 0;
  for (const DashPattern& pattern : kDashPatterns) {
    const double speed_kmh = turn % 2 == 0 ? 55 : 130;
    const int side = turn++ % 2 == 0 ? 1 : -1;
    const auto drive = [&](const char* what, sim::Curve x_m, double duration_s,
                           double curvature_per_m = 0, int signal_side = 0) {
      sim::Scene scene = LanesOf(speed_kmh, pattern);
      scene.x_m = std::move(x_m);
      scene.road.curvature_per_m = curvature_per_m;
      const std::optional<FalseWarning> warning = FirstWarning(scene, duration_s, signal_side);
      EXPECT_FALSE(warning) << (warning ? Describe(what, pattern, speed_kmh, *warning) : "");
    };
    drive("weaving", Weave(0.3, 120, changing_frequency_hz), 120);
    drive("a bend of 250 m", Weave(0.3, 40, changing_frequency_hz), 40, side / 250.0);
    drive("a bend of 500 m", Weave(0.3, 40, changing_frequency_hz), 40, -side / 500.0);
    drive("a signalled lane change", {{3, 0}, {10, side * 3.5}}, 20, 0, side);
    drive("riding the line", side * 1.75, 30);
    drive("holding 5 cm inside the line", {{3, 0}, {kArrivesS, side * kToNearLineM}},
          kArrivesS + 20);
  }
}

// A forward channel that starts while the vehicle drives between long dashes. In single frames the
// dashes in view can fit a tight bend as well as the straight road; held on to, such a fit led the
// lines astray by up to 0.84 m for seconds.
TEST(LaneCrossings, TheLaneFitHoldsFromTheChannelsStartOverLongDashes) {
  for (const double speed_kmh : {70.0, 80.0, 90.0}) {
    Drive drive(LanesOf(speed_kmh, DashPattern{6, 18}));
    drive.detect_lanes = true;
    while (drive.time_s < 12) {
      drive.Step();
      // The lines are taken up in the first two seconds.
      if (drive.time_s < 2) continue;
      // Within one frame a lone fit may still stray, but not by a lane's fifth.
      const double tolerance_m = drive.time_s < 3 ? 0.2 : 0.1;
      const __QM_ROAD_INFO& road = *qm_get_roadinfo();
      EXPECT_NEAR(road.fLeftDist, 1.75, tolerance_m) << speed_kmh << " km/h, " << drive.time_s;
      EXPECT_NEAR(road.fRightDist, 1.75, tolerance_m) << speed_kmh << " km/h, " << drive.time_s;
    }
  }
}

}  // namespace
}  // namespace qm::forward::test
