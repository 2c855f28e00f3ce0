#include "src/forward/selection/corridor.h"

#include <algorithm>
#include <cmath>

namespace qm::forward {
namespace {

/// Bends a straight corridor into two concentric arcs. In double, since on a straight road the
/// radius is hundreds of kilometres.
Corridor Bend(const Frame& frame, Corridor straight, float distance_m) {
  constexpr double kLeastTurnRad = 1e-5;
  // The steering angle is taken as the turn in one tuned step, a rate and not a frame's turn: the
  // path's radius does not depend on how often the camera looks.
  const double turn_rad = frame.yaw_rate_dps * kTrackingStepS * kRadiansPerDegree + kLeastTurnRad;
  const double length_m = std::max(Frame::Metres(frame.settings.m_nCarLen), 4.0f);
  const double centre = length_m / std::tan(turn_rad) + 0.5 * (straight.left + straight.right);
  const auto edge = [&](double start) {
    const double reach = std::sqrt((centre - start) * (centre - start) - distance_m * distance_m);
    return static_cast<float>(centre > 0 ? centre - reach : centre + reach);
  };
  return {edge(straight.left), edge(straight.right)};
}

}  // namespace

Corridor qm_GetBetweenWheels(const Frame& frame, float distance_m) {
  constexpr float kMarginM = 0.8f;
  const Corridor straight = {-frame.CarLeftM() - kMarginM, frame.CarRightM() + kMarginM};
  return frame.ego.bImuEffective ? Bend(frame, straight, distance_m) : straight;
}

Corridor _qm_get_edges_by_yawrate(const Frame& frame, float distance_m) {
  const auto half_width = [](float side_m) { return std::max(side_m + 1, 1.25f); };
  return Bend(frame, {-half_width(frame.CarLeftM()), half_width(frame.CarRightM())}, distance_m);
}

}  // namespace qm::forward
