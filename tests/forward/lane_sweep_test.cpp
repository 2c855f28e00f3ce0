// Drifts across the own lane's lines over the markings that roads have: every dash pattern, worn
// dashes, double lines and a dashed line beside a solid one; at every speed from 40 to 130 km/h
// and at the speeds at which a dash period is a whole number of frames' travel; at 0.05 to 1 m/s to
// both sides, from 16 places in the dash period. Each case of the sweep below is one marking at one
// set of speeds, so that each runs in about a minute.
//
// A warning is measured from the inner stripe of a marking, the one nearer the own lane: that is
// the line a driver means to keep inside. It is due before the side is 0.3 m past that stripe's
// outer edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/forward/lane_crossings.h"
#include "tests/support/sweep.h"

namespace qm::forward::test {
namespace {

constexpr double kRatesMps[] = {0.05, 0.1, 0.2, 0.4, 0.7, 1.0};
constexpr double kSpeedsKmh[] = {40, 55, 70, 90, 110, 130};
/// Fewer for the worn and composite markings, whose aliasing speeds add more.
constexpr double kFewerSpeedsKmh[] = {40, 70, 100, 130};
constexpr double kWidthsM[] = {0.10, 0.15, 0.20, 0.30};
constexpr int kPhases = 16;
/// Speeds per case of the sweep, so that each case runs in about a minute.
constexpr size_t kSpeedsPerCase = 5;
/// Drifts slower than this are reported, not bound.
constexpr double kBoundFromMps = 0.1;
/// Of the bound drifts of one marking and band, the share that may come late.
constexpr double kLateShare = 0.01;
/// A warning while the side is still this far inside the inner stripe's middle comes early.
constexpr double kEarlyInsideM = 0.1;

/// The speeds, 40 to 135 km/h, at which one dash period is a whole number of frames' travel, up to
/// `most_frames` frames: there each frame can show the dashes at one place, or paint where the last
/// showed a gap. The fewer the frames, the fewer places of the dashes a drift is seen at.
std::vector<double> AliasingSpeedsKmh(const DashPattern& pattern, int most_frames) {
  std::vector<double> speeds;
  for (int frames = 2; frames <= most_frames; ++frames) {
    const double speed_kmh = pattern.period_m / (frames * kStepS) * 3.6;
    if (speed_kmh < 40) break;
    if (speed_kmh <= 135) speeds.push_back(speed_kmh);
  }
  return speeds;
}

/// One case of the sweep: a marking at a set of speeds.
struct Family {
  std::string name;
  Marking marking;
  std::vector<double> speeds_kmh;
};

Marking Worn(DashPattern pattern, double share) {
  Marking marking(pattern);
  marking.worn_share = share;
  return marking;
}

Marking Beside(DashPattern pattern, Marking::Beside beside) {
  Marking marking(pattern);
  marking.beside = beside;
  return marking;
}

/// A marking and its speeds as a test's name: 3In9Worn30At54To135.
std::string TestName(const Marking& marking, const std::vector<double>& speeds_kmh) {
  std::string name;
  bool upper = true;
  for (const char c : marking.Name()) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      if (c == '/') name += "In";
      if (c == '.') name += "Point";
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return name + "At" + std::to_string(std::lround(speeds_kmh.front())) + "To" +
         std::to_string(std::lround(speeds_kmh.back()));
}

std::vector<Family> Families() {
  const DashPattern k2in6{2, 6}, k3in9{3, 9}, k4in12{4, 12}, k45in75{4.5, 7.5}, k6in12{6, 12},
      k6in15{6, 15}, k6in18{6, 18}, k9in18{9, 18};
  std::vector<Marking> markings;
  for (const DashPattern& pattern :
       {kSolidLine, k2in6, k3in9, k4in12, k45in75, k6in12, k6in15, k6in18, k9in18}) {
    markings.emplace_back(pattern);
  }
  // Each share over the shortest and the longest common gaps, and the others in turn.
  const std::pair<double, DashPattern> worn[] = {
      {0.1, k3in9},  {0.1, k6in18}, {0.2, k4in12}, {0.2, k9in18}, {0.3, k3in9},
      {0.3, k6in18}, {0.4, k2in6},  {0.4, k6in15}, {0.5, k3in9},  {0.5, k6in18},
  };
  for (const auto& [share, pattern] : worn) markings.push_back(Worn(pattern, share));
  using B = Marking::Beside;
  markings.push_back(Beside(kSolidLine, B::kSolidOutside));
  for (const DashPattern& pattern : {k3in9, k6in15}) {
    markings.push_back(Beside(pattern, B::kSolidOutside));
    markings.push_back(Beside(pattern, B::kSolidInside));
  }

  std::vector<Family> families;
  for (size_t m = 0; m < markings.size(); ++m) {
    const Marking& marking = markings[m];
    // Every aliasing speed of a single line; the strongest ones of the others.
    const bool single = marking.worn_share == 0 && marking.beside == Marking::Beside::kNone;
    std::vector<double> speeds_kmh(single ? std::begin(kSpeedsKmh) : std::begin(kFewerSpeedsKmh),
                                   single ? std::end(kSpeedsKmh) : std::end(kFewerSpeedsKmh));
    if (!marking.pattern.solid()) {
      const std::vector<double> aliasing = AliasingSpeedsKmh(marking.pattern, single ? 99 : 4);
      speeds_kmh.insert(speeds_kmh.end(), aliasing.begin(), aliasing.end());
    }
    std::sort(speeds_kmh.begin(), speeds_kmh.end());
    speeds_kmh.erase(std::unique(speeds_kmh.begin(), speeds_kmh.end(),
                                 [](double a, double b) { return std::fabs(a - b) < 0.5; }),
                     speeds_kmh.end());
    const size_t cases = (speeds_kmh.size() + kSpeedsPerCase - 1) / kSpeedsPerCase;
    for (size_t i = 0; i < cases; ++i) {
      // Spread evenly over the cases.
      const auto from = speeds_kmh.begin() + i * speeds_kmh.size() / cases;
      const auto to = speeds_kmh.begin() + (i + 1) * speeds_kmh.size() / cases;
      const std::vector<double> some(from, to);
      families.push_back({TestName(marking, some), marking, some});
    }
  }
  return families;
}

const char* BandOf(double rate_mps) {
  if (rate_mps < kBoundFromMps) return "under 0.1";
  return rate_mps <= 0.5 ? "0.1 to 0.5" : "0.7 to 1.0";
}

/// What today's lane detector and departure warning fall short by, per case and band of drift
/// speeds: drifts never warned, and warned late or early. Any other shortfall fails.
struct Shortfall {
  const char* family;
  const char* band;
  int missed, late, early;
};

// As measured: the drifts of the band that were missed, late and early.
// Timing each update of a line's filter by the time since its last sighting, where it had counted
// one step however long the paint was missing, moved the totals at 0.1 to 1.0 m/s from missed
// 3,113, late 2,473, early 53 to 3,226, 2,398 and 52, nearly all over worn dashes: a jump after a
// gap no longer reads as a drift several times faster than the real one, which had happened to
// help drifts that the lone line's noisy velocity now points the other way. Holding a line whose
// partner is gone to what a drift can move it, which ends the last false warning of the clutter
// drives, moved them to 3,238, 2,393 and 48, by a few drifts each way in cells over worn dashes.
const Shortfall kShortfalls[] = {
    {"2In6At40To60", "0.1 to 0.5", 20, 14, 12},
    {"2In6At40To60", "0.7 to 1.0", 34, 40, 4},
    {"2In6At70To130", "0.1 to 0.5", 10, 1, 0},
    {"2In6At70To130", "0.7 to 1.0", 16, 4, 0},
    {"3In9At70To135", "0.7 to 1.0", 7, 2, 0},
    {"4In12At55To72", "0.7 to 1.0", 0, 3, 0},
    {"6In18At40To54", "0.7 to 1.0", 10, 28, 0},
    {"6In18At55To77", "0.7 to 1.0", 1, 23, 0},
    {"6In18At90To135", "0.1 to 0.5", 1, 0, 0},
    {"6In18At90To135", "0.7 to 1.0", 0, 7, 0},
    {"3In9Worn10At40To70", "0.1 to 0.5", 2, 0, 3},
    {"3In9Worn10At40To70", "0.7 to 1.0", 10, 10, 0},
    {"3In9Worn10At90To135", "0.1 to 0.5", 1, 0, 0},
    {"3In9Worn10At90To135", "0.7 to 1.0", 26, 10, 1},
    {"6In18Worn10At40To135", "0.1 to 0.5", 10, 2, 0},
    {"6In18Worn10At40To135", "0.7 to 1.0", 32, 17, 0},
    {"4In12Worn20At40To90", "0.1 to 0.5", 4, 2, 1},
    {"4In12Worn20At40To90", "0.7 to 1.0", 32, 9, 0},
    {"4In12Worn20At100To130", "0.1 to 0.5", 3, 2, 1},
    {"4In12Worn20At100To130", "0.7 to 1.0", 20, 7, 0},
    {"9In18Worn20At40To135", "0.1 to 0.5", 8, 2, 0},
    {"9In18Worn20At40To135", "0.7 to 1.0", 34, 8, 0},
    {"3In9Worn30At40To70", "0.1 to 0.5", 48, 2, 3},
    {"3In9Worn30At40To70", "0.7 to 1.0", 98, 16, 0},
    {"3In9Worn30At90To135", "0.1 to 0.5", 70, 4, 4},
    {"3In9Worn30At90To135", "0.7 to 1.0", 144, 18, 0},
    {"6In18Worn30At40To135", "0.1 to 0.5", 82, 10, 1},
    {"6In18Worn30At40To135", "0.7 to 1.0", 151, 26, 0},
    {"2In6Worn40At40To60", "0.1 to 0.5", 85, 5, 6},
    {"2In6Worn40At40To60", "0.7 to 1.0", 147, 11, 2},
    {"2In6Worn40At70To130", "0.1 to 0.5", 242, 7, 3},
    {"2In6Worn40At70To130", "0.7 to 1.0", 241, 2, 0},
    {"6In15Worn40At40To130", "0.1 to 0.5", 94, 11, 0},
    {"6In15Worn40At40To130", "0.7 to 1.0", 174, 17, 0},
    {"3In9Worn50At40To70", "0.1 to 0.5", 172, 5, 4},
    {"3In9Worn50At40To70", "0.7 to 1.0", 166, 8, 0},
    {"3In9Worn50At90To135", "0.1 to 0.5", 271, 13, 2},
    {"3In9Worn50At90To135", "0.7 to 1.0", 228, 4, 0},
    {"6In18Worn50At40To135", "0.1 to 0.5", 275, 12, 1},
    {"6In18Worn50At40To135", "0.7 to 1.0", 269, 16, 0},
    {"SolidDoubleAt40To130", "0.1 to 0.5", 0, 48, 0},
    {"SolidDoubleAt40To130", "0.7 to 1.0", 0, 194, 0},
    {"3In9InsideSolidAt40To70", "0.1 to 0.5", 0, 248, 0},
    {"3In9InsideSolidAt40To70", "0.7 to 1.0", 0, 192, 0},
    {"3In9InsideSolidAt90To135", "0.1 to 0.5", 0, 319, 0},
    {"3In9InsideSolidAt90To135", "0.7 to 1.0", 0, 256, 0},
    {"3In9OutsideSolidAt40To70", "0.7 to 1.0", 0, 3, 0},
    {"6In15InsideSolidAt40To130", "0.1 to 0.5", 0, 405, 0},
    {"6In15InsideSolidAt40To130", "0.7 to 1.0", 0, 314, 0},
    {"6In15OutsideSolidAt40To130", "0.7 to 1.0", 0, 35, 0},
};

const Shortfall* FindShortfall(const std::string& family, const std::string& band) {
  for (const Shortfall& shortfall : kShortfalls) {
    if (family == shortfall.family && band == shortfall.band) return &shortfall;
  }
  return nullptr;
}

struct Tally {
  int drives = 0, missed = 0, late = 0, early = 0;
  double latest_m = -1;
  std::string first_missed, first_late;
};

std::string Describe(const Crossing& c) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(2) << c.marking.Name() << " " << c.marking.width_m
       << " m wide, " << c.speed_kmh << " km/h, " << c.side * c.rate_mps << " m/s, phase "
       << c.phase;
  return text.str();
}

class LaneSweep : public testing::TestWithParam<Family> {};

TEST_P(LaneSweep, WarnsEveryDriftInTime) {
  const Family& family = GetParam();
  std::vector<Crossing> crossings;
  int turn = 0;
  for (size_t s = 0; s < family.speeds_kmh.size(); ++s) {
    for (const double rate_mps : kRatesMps) {
      for (const int side : {-1, 1}) {
        for (int phase = 0; phase < kPhases; ++phase) {
          Crossing c{family.marking, family.speeds_kmh[s], rate_mps, side, 1.0 * phase / kPhases};
          // The widths take turns with the phases, and each drive wears its own dashes.
          c.marking.width_m = kWidthsM[(phase + s + (side > 0)) % std::size(kWidthsM)];
          c.marking.seed = static_cast<uint32_t>(++turn);
          c.keep_s = 3;
          crossings.push_back(c);
        }
      }
    }
  }

  std::map<std::string, Tally> tallies;
  for (const Crossing& c : ::test::SweepSample(crossings, 4, turn)) {
    const CrossingResult result = Cross(c);
    Tally& tally = tallies[BandOf(c.rate_mps)];
    ++tally.drives;
    if (!result.warned) {
      if (tally.missed++ == 0) tally.first_missed = Describe(c);
      continue;
    }
    tally.latest_m = std::max(tally.latest_m, result.past_m);
    if (result.past_m > c.marking.width_m / 2 + 0.3) {
      if (tally.late++ == 0) tally.first_late = Describe(c);
    }
    if (result.past_m < -kEarlyInsideM) ++tally.early;
  }

  for (const auto& [band, tally] : tallies) {
    std::cout << "| " << family.name << " | " << band << " | " << tally.drives << " | "
              << tally.missed << " | " << tally.late << " | " << tally.early << " | "
              << std::setprecision(2) << std::fixed << tally.latest_m << " |"
              << (tally.first_missed.empty() ? "" : " missed: " + tally.first_missed)
              << (tally.first_late.empty() ? "" : "; late: " + tally.first_late) << "\n";
    if (band == BandOf(0)) continue;
    const Shortfall* shortfall = FindShortfall(family.name, band);
    const int missed = shortfall != nullptr ? shortfall->missed : 0;
    const int late = std::max(shortfall != nullptr ? shortfall->late : 0,
                              static_cast<int>(kLateShare * tally.drives));
    const int early = shortfall != nullptr ? shortfall->early : 0;
    if (shortfall != nullptr && !::test::SweepIsSampled() &&
        (tally.missed < missed || tally.late < shortfall->late || tally.early < early)) {
      std::cout << family.name << ", " << band << ": better than its shortfall, which can shrink\n";
    }
    EXPECT_LE(tally.missed, missed) << family.name << ", " << band << ": " << tally.first_missed;
    EXPECT_LE(tally.late, late) << family.name << ", " << band << ": " << tally.first_late;
    EXPECT_LE(tally.early, early) << family.name << ", " << band;
  }
}

INSTANTIATE_TEST_SUITE_P(Markings, LaneSweep, testing::ValuesIn(Families()),
                         [](const testing::TestParamInfo<Family>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace qm::forward::test
