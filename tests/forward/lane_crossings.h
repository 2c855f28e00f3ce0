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
    return std::to_string(std::lround(dash_m)) + "/" + std::to_string(std::lround(period_m));
  }
};

inline constexpr DashPattern kSolidLine{0, 0};
inline constexpr DashPattern kDashPatterns[] = {{3, 9}, {4, 12}, {6, 15}, {6, 18}, kSolidLine};

/// Three lanes, the own one between lines of `pattern`, the outer ones solid.
inline sim::Scene LanesOf(double speed_kmh, DashPattern pattern) {
  sim::Scene scene = SceneOf(speed_kmh);
  sim::LaneLine own{0};
  if (!pattern.solid()) {
    own.style = sim::LaneLine::Style::kDashed;
    own.dash_m = pattern.dash_m;
    own.period_m = pattern.period_m;
  }
  sim::LaneLine left = own, right = own;
  left.x_m = -1.75;
  right.x_m = 1.75;
  scene.road.lines = {{-5.25}, left, right, {5.25}};
  return scene;
}

/// How far the vehicle's side is past the middle of the line it is nearer.
inline double PastLineM(const Drive& drive) {
  const sim::Rig& rig = drive.scene.rig;
  return std::abs(drive.scene.x_m.At(drive.time_s)) + (rig.left_m + rig.right_m) / 2 - 1.75;
}

/// One steady drift from the lane's middle into the next lane.
struct Crossing {
  DashPattern pattern;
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
  const double period_m = c.pattern.solid() ? 15 : c.pattern.period_m;
  const double start_s = c.keep_s + c.phase * period_m / (c.speed_kmh / 3.6);
  constexpr double kIntoNextLaneM = 2.2;
  sim::Scene scene = LanesOf(c.speed_kmh, c.pattern);
  scene.x_m = {{start_s, 0}, {start_s + kIntoNextLaneM / c.rate_mps, c.side * kIntoNextLaneM}};
  Drive drive(scene);
  drive.detect_lanes = true;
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
