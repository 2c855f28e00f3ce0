// Drifts across the own lane's lines, and drives that stay in the lane, with the lane detector
// finding painted lines of any dash pattern.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tests/forward/drive.h"

namespace qm::forward::test {

inline constexpr uint32_t kEitherLdw = kWarnLdwLeft | kWarnLdwRight;

/// A line's dashes: painted length and the length from one dash's start to the next, m. A period
/// of 0 is a solid line.
struct DashPattern {
  double dash_m, period_m;
  [[nodiscard]] bool solid() const { return period_m == 0; }
  [[nodiscard]] std::string Name() const {
    if (solid()) return "solid";
    return Metres(dash_m) + "/" + Metres(period_m);
  }
  /// Whole metres, or to a tenth.
  static std::string Metres(double m) {
    const long tenths = std::lround(10 * m);
    return std::to_string(tenths / 10) +
           (tenths % 10 == 0 ? "" : "." + std::to_string(tenths % 10));
  }
};

inline constexpr DashPattern kSolidLine{0, 0};
inline constexpr DashPattern kDashPatterns[] = {{3, 9}, {4, 12}, {6, 15}, {6, 18}, kSolidLine};

/// What marks each side of the own lane. Its inner stripe, the one nearer the own lane, lies 1.75 m
/// from the lane's middle, and a warning is measured from it.
struct Marking {
  /// Where a second, solid stripe lies: outside the line (a double line when the line is solid, a
  /// dashed line inside a solid one when it is dashed), or inside it (a solid line inside a dashed
  /// one).
  enum class Beside { kNone, kSolidOutside, kSolidInside };

  Marking(DashPattern dashes = kSolidLine) : pattern(dashes) {}  // NOLINT: a plain line converts

  DashPattern pattern;
  double width_m = sim::kLineWidthM;
  double worn_share = 0;  ///< of the dashes, on each line at random
  uint32_t seed = 1;
  Beside beside = Beside::kNone;

  /// From the middle of one stripe to the other's: a gap of 0.15 m between them.
  [[nodiscard]] double apart_m() const { return width_m + 0.15; }

  [[nodiscard]] std::string Name() const {
    std::string name = pattern.Name();
    if (worn_share > 0) name += " worn " + std::to_string(std::lround(100 * worn_share)) + " %";
    if (beside == Beside::kSolidOutside) name += pattern.solid() ? " double" : " inside solid";
    if (beside == Beside::kSolidInside) name += " outside solid";
    return name;
  }
};

/// Three lanes, the own one marked by `marking` on each side, the outer ones by solid lines.
inline sim::Scene LanesOf(double speed_kmh, const Marking& marking) {
  sim::Scene scene = SceneOf(speed_kmh);
  scene.road.lines = {{-5.25}};
  for (const int side : {-1, 1}) {
    sim::LaneLine line{side * 1.75};
    line.width_m = marking.width_m;
    if (!marking.pattern.solid()) {
      line.style = sim::LaneLine::Style::kDashed;
      line.dash_m = marking.pattern.dash_m;
      line.period_m = marking.pattern.period_m;
      line.worn_share = marking.worn_share;
      // The two lines wear apart.
      line.seed = marking.seed * 2 + (side > 0);
    }
    if (marking.beside == Marking::Beside::kSolidOutside) line.beside_m = side * marking.apart_m();
    if (marking.beside == Marking::Beside::kSolidInside) {
      line.x_m += side * marking.apart_m();
      line.beside_m = -side * marking.apart_m();
    }
    scene.road.lines.push_back(line);
  }
  scene.road.lines.push_back({5.25});
  return scene;
}

/// How far the vehicle's side is past the middle of the line it is nearer, or of that line's inner
/// stripe.
inline double PastLineM(const Drive& drive) {
  const sim::Rig& rig = drive.scene.rig;
  return std::abs(drive.scene.x_m.At(drive.time_s)) + (rig.left_m + rig.right_m) / 2 - 1.75;
}

/// The lowest speed of the drifts, km/h. The factory's settings warn of a departure from 55 km/h; a
/// host may ask for less, and the drifts ask for this so that their slower ones count too.
inline constexpr float kLowestDriftKmh = 40;

/// Warnings of a departure from `speed_kmh`, as a host asks for them.
inline void WarnFrom(float speed_kmh) {
  _QM_WARN_PARA_INI config{};
  QmGetWarnConf(&config);
  config.fLdwVel = speed_kmh;
  QmSetWarnConf(&config);
}

/// One steady drift from the lane's middle into the next lane.
struct Crossing {
  Marking marking;
  double speed_kmh;
  double rate_mps;
  int side;      ///< -1 left, 1 right
  double phase;  ///< where in the dash period the drift starts, 0 to 1
  /// How long the vehicle keeps to the lane's middle first, s, from the channel's start.
  double keep_s = 10;
};

struct CrossingResult {
  bool warned = false;      ///< of the side crossed
  bool wrong_side = false;  ///< the other side warned first
  double past_m = 0;        ///< the side past the line's middle when warned
};

/// Drives along the lane for a while and a part of a dash period, then drifts until the vehicle is
/// wholly in the next lane.
inline CrossingResult Cross(const Crossing& c) {
  const double period_m = c.marking.pattern.solid() ? 15 : c.marking.pattern.period_m;
  const double start_s = c.keep_s + c.phase * period_m / (c.speed_kmh / 3.6);
  constexpr double kIntoNextLaneM = 2.2;
  sim::Scene scene = LanesOf(c.speed_kmh, c.marking);
  scene.x_m = {{start_s, 0}, {start_s + kIntoNextLaneM / c.rate_mps, c.side * kIntoNextLaneM}};
  Drive drive(scene);
  drive.detect_lanes = true;
  WarnFrom(kLowestDriftKmh);
  CrossingResult result;
  const int frames = static_cast<int>((start_s + kIntoNextLaneM / c.rate_mps) / kStepS) + 1;
  if (!drive.RunUntil(kEitherLdw, frames)) return result;
  const uint32_t crossed = c.side < 0 ? kWarnLdwLeft : kWarnLdwRight;
  result.warned = (drive.event.nEventFlags & crossed) != 0;
  result.wrong_side = !result.warned;
  result.past_m = PastLineM(drive);
  return result;
}

/// Points of `x_m` = `amplitude_m` sin(phase), the phase advancing at `frequency_hz`, every
/// quarter second from 0 to `duration_s`.
inline sim::Curve Weave(double amplitude_m, double duration_s, double (*frequency_hz)(double)) {
  std::vector<sim::Curve::Point> points;
  double phase = 0;
  for (double t_s = 0; t_s <= duration_s; t_s += 0.25) {
    points.push_back({t_s, amplitude_m * std::sin(phase)});
    phase += 2 * M_PI * frequency_hz(t_s) * 0.25;
  }
  return sim::Curve(std::move(points));
}

/// When a drive that keeps its lane is warned of a departure: the time and how far the side was
/// past the line then; nothing when it is not.
struct FalseWarning {
  double t_s, past_m;
};

/// `signal_side`: the turn signal on to the left (-1) or right (1) throughout, or none (0).
inline std::optional<FalseWarning> FirstWarning(sim::Scene scene, double duration_s,
                                                int signal_side = 0) {
  Drive drive(std::move(scene));
  drive.detect_lanes = true;
  drive.can.nTurnLeft = signal_side < 0;
  drive.can.nTurnRight = signal_side > 0;
  if (!drive.RunUntil(kEitherLdw, static_cast<int>(duration_s / kStepS))) return std::nullopt;
  return FalseWarning{drive.time_s, PastLineM(drive)};
}

}  // namespace qm::forward::test
