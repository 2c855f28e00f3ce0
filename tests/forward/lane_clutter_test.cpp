// Drives that hold inside the own lane over every marking while the road shows clutter that looks
// like paint: seams and shadow edges along the lane 0.5 to 0.9 m inside a line for 1 to 5 frames
// every 10 to 60 s, and tar lines across the road every 300 m. None may warn of a departure: a
// driver switches off a warning that comes more than once in several hours. Each case is one
// marking, driven weaving about the lane's middle and about a point 0.3 m off it.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/forward/lane_crossings.h"
#include "tests/support/sweep.h"

namespace qm::forward::test {
namespace {

/// Minutes of driving per marking and place in the lane: 12 markings, two places, 10 hours.
constexpr size_t kDriveMin = 25;
/// The longest a warning may take to be counted again: it is held this long after the first frame.
constexpr double kRearmS = 2;

struct ClutterCase {
  std::string name;
  Marking marking;
  double speed_kmh;
  uint32_t seed = 0;  ///< of its clutter; set from its place in the list
};

std::vector<ClutterCase> Cases() {
  const DashPattern patterns[] = {kSolidLine, {2, 6},  {3, 9},  {4, 12}, {4.5, 7.5},
                                  {6, 12},    {6, 15}, {6, 18}, {9, 18}};
  const char* const names[] = {"Solid", "2In6",  "3In9",  "4In12", "4Point5In7Point5",
                               "6In12", "6In15", "6In18", "9In18"};
  const double speeds_kmh[] = {60, 90, 120};
  std::vector<ClutterCase> cases;
  for (size_t i = 0; i < std::size(patterns); ++i) {
    cases.push_back({names[i], patterns[i], speeds_kmh[i % 3]});
  }
  Marking worn({3, 9});
  worn.worn_share = 0.3;
  Marking pair(kSolidLine);
  pair.beside = Marking::Beside::kSolidOutside;
  Marking composite({6, 15});
  composite.beside = Marking::Beside::kSolidOutside;
  cases.push_back({"3In9Worn30", worn, 90});
  cases.push_back({"SolidDouble", pair, 60});
  cases.push_back({"6In15InsideSolid", composite, 120});
  for (size_t i = 0; i < cases.size(); ++i) cases[i].seed = static_cast<uint32_t>(2 * i + 1);
  return cases;
}

/// Seams and shadow edges at random over `duration_s`, by `seed`: each 0.5 to 0.9 m inside one of
/// the own lane's lines, for 1 to 5 frames, 10 to 60 s after the last.
std::vector<sim::Seam> SeamsOver(double duration_s, uint32_t seed) {
  std::mt19937 random(seed);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  std::vector<sim::Seam> seams;
  for (double t_s = uniform(10, 60); t_s < duration_s; t_s += uniform(10, 60)) {
    const int side = uniform(0, 1) < 0.5 ? -1 : 1;
    const int frames = std::uniform_int_distribution<int>(1, 5)(random);
    seams.push_back({side * (1.75 - uniform(0.5, 0.9)), t_s, frames * kStepS, 0, 0.1});
  }
  return seams;
}

/// The warnings of a drive, each counted at its first frame.
struct Warnings {
  int count = 0;
  std::string first;
};

Warnings DriveWithClutter(const ClutterCase& c, double centre_m, uint32_t seed, double duration_s) {
  sim::Scene scene = LanesOf(c.speed_kmh, c.marking);
  const auto frequency_hz = [](double t_s) {
    return 1 / (4 + 26 * (0.5 - 0.5 * std::cos(2 * M_PI * t_s / 120)));
  };
  std::vector<sim::Curve::Point> points = Weave(0.3, duration_s, frequency_hz).points();
  for (sim::Curve::Point& point : points) point.value += centre_m;
  scene.x_m = sim::Curve(points);
  scene.road.seams = SeamsOver(duration_s, seed);
  // Slanting one way or the other, across all three lanes over 20 m.
  const double slant = seed % 2 == 0 ? 1 : -1;
  scene.road.tar_lines = {{150, -slant * 5.25, slant * 5.25, 20, 300, 0.1}};

  Drive drive(std::move(scene));
  drive.detect_lanes = true;
  Warnings warnings;
  double last_s = -kRearmS;
  const int frames = static_cast<int>(duration_s / kStepS);
  for (int i = 0; i < frames; ++i) {
    drive.Step();
    if ((drive.event.nEventFlags & kEitherLdw) == 0) continue;
    if (drive.time_s - last_s >= kRearmS && warnings.count++ == 0) {
      std::ostringstream text;
      text << std::fixed << std::setprecision(2) << "at " << drive.time_s << " s, the side "
           << PastLineM(drive) << " m past the line";
      warnings.first = text.str();
    }
    last_s = drive.time_s;
  }
  return warnings;
}

/// What today's lane detector and departure warning fall short by: false warnings per case over
/// both of its drives. Any other fails.
struct Shortfall {
  const char* name;
  int warnings;
};

// As measured: none in the 10 hours. A marking that falls short lists its false warnings here.
constexpr std::array<Shortfall, 0> kShortfalls{};

class LaneClutter : public testing::TestWithParam<ClutterCase> {};

TEST_P(LaneClutter, WarnsNoDriverWhoHoldsInsideTheLane) {
  const ClutterCase& c = GetParam();
  const double duration_s = 60.0 * ::test::SweepCount(kDriveMin, 2);
  int total = 0;
  for (const double centre_m : {0.0, 0.3}) {
    const uint32_t seed = c.seed + (centre_m > 0);
    // About the point off the middle toward one line or the other, by case.
    const double off_m = c.seed % 4 == 1 ? centre_m : -centre_m;
    const Warnings warnings = DriveWithClutter(c, off_m, seed, duration_s);
    std::ostringstream row;
    row << std::fixed << std::setprecision(1) << "| " << c.name << " | " << c.speed_kmh
        << " km/h | about " << std::showpos << off_m + 0 << std::noshowpos << " m | "
        << duration_s / 60 << " min | " << warnings.count << " | "
        << warnings.count * 3600 / duration_s << " an hour | " << warnings.first << "\n";
    std::cout << row.str();
    total += warnings.count;
  }
  int allowed = 0;
  for (const Shortfall& shortfall : kShortfalls) {
    if (c.name == shortfall.name) allowed = shortfall.warnings;
  }
  EXPECT_LE(total, allowed) << c.name;
}

// A drive gives the same whatever drives came before it in the process. Here 25 minutes of seams
// leave the lane detector counting frames in which a stripe divided the lane, and the drive after
// them, alone quiet, would take a seam for the line.
TEST(LaneClutterDrives, EachStartsAfresh) {
  const ClutterCase c{"6In15", DashPattern{6, 15}, 60};
  const Warnings alone = DriveWithClutter(c, 0.3, 14, 200);
  // Where sweeps are sampled, a shorter drive before it, which may leave nothing to carry.
  DriveWithClutter(c, 0, 13, ::test::SweepCount(1500, 60));
  const Warnings after = DriveWithClutter(c, 0.3, 14, 200);
  EXPECT_EQ(after.count, alone.count) << "alone " << alone.first << ", after " << after.first;
}

INSTANTIATE_TEST_SUITE_P(Markings, LaneClutter, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ClutterCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace qm::forward::test
