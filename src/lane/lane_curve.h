#pragma once

#include <array>
#include <cmath>

#include "src/lane/lane_points.h"
#include "src/numeric/polynomial_fit.h"

namespace qm::lane {

/// The polynomial x(y) = c[0] + c[1] y + ...
template <size_t Terms>
using Polynomial = std::array<double, Terms>;

/// A lane line on the ground, in millimetres.
using LaneCurve = Polynomial<4>;

/// The least-squares polynomial through a list of points.
template <size_t Terms, typename Points>
[[nodiscard]] Polynomial<Terms> QmCalculateCurveParameter(const Points& points) {
  Polynomial<Terms> curve{};
  FitPolynomial(points.begin(), points.size(), Terms, curve.data());
  return curve;
}

template <size_t Terms>
[[nodiscard]] double XAt(const Polynomial<Terms>& curve, double y) {
  return EvaluatePolynomial(curve.data(), Terms, y);
}

template <size_t Terms>
[[nodiscard]] double SidewaysDistance(const Polynomial<Terms>& curve, _QM_POINT point) {
  return std::abs(XAt(curve, point.y) - point.x);
}

template <size_t Terms>
[[nodiscard]] int CountNear(const Polynomial<Terms>& curve, const PointList& points,
                            double tolerance) {
  return points.CountIf([&](_QM_POINT p) { return SidewaysDistance(curve, p) < tolerance; });
}

/// A piece lies on a curve when more than this share of its points is near it.
inline constexpr double kMostPointsShare = 0.6;

/// The share of the points that lie within `tolerance` of the curve; 0 without points.
template <size_t Terms>
[[nodiscard]] double ShareNear(const Polynomial<Terms>& curve, const PointList& points,
                               double tolerance) {
  return points.empty() ? 0.0 : 1.0 * CountNear(curve, points, tolerance) / points.size();
}

/// Infinite without points.
template <size_t Terms>
[[nodiscard]] double MeanDistance(const Polynomial<Terms>& curve, const PointList& points) {
  double sum = 0;
  for (const _QM_POINT point : points) sum += SidewaysDistance(curve, point);
  return points.empty() ? HUGE_VAL : sum / points.size();
}

}  // namespace qm::lane
