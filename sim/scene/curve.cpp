/*
 * Evaluates a value over time from points whose order the constructor has checked. `At`
 * interpolates, and `Overlaid` and `Integral` build on it.
 */
#include "sim/scene/curve.h"

#include <algorithm>
#include <stdexcept>

namespace sim {

Curve::Curve(std::vector<Point> points) : points_(std::move(points)) {
  // Strict, so that two points at one time, a step, pass as sorted.
  const auto earlier = [](const Point& a, const Point& b) { return a.t_s < b.t_s; };
  if (points_.empty() || !std::is_sorted(points_.begin(), points_.end(), earlier)) {
    throw std::invalid_argument("a curve needs points in order of time");
  }
}

Curve Curve::Step(double t_s, double before, double after) { return {{t_s, before}, {t_s, after}}; }

Curve Curve::During(double from_s, double until_s, double inside, double outside) {
  return {{from_s, outside}, {from_s, inside}, {until_s, inside}, {until_s, outside}};
}

Curve Curve::Overlaid(double from_s, double until_s, double inside) const {
  std::vector<Point> points;
  for (const Point& point : points_) {
    if (point.t_s < from_s) points.push_back(point);
  }
  // The curve's own values at both ends confine the change to the interval. If `until_s` lies
  // before `from_s`, the constructor throws.
  points.push_back({from_s, At(from_s)});
  points.push_back({from_s, inside});
  points.push_back({until_s, inside});
  points.push_back({until_s, At(until_s)});
  for (const Point& point : points_) {
    if (point.t_s > until_s) points.push_back(point);
  }
  return Curve(std::move(points));
}

double Curve::At(double t_s) const {
  // Strictly later, so at a step the new value holds: `Step(5, 0, 1).At(5)` is 1. It also keeps
  // the divisor below above zero.
  const auto next = std::find_if(points_.begin(), points_.end(),
                                 [t_s](const Point& point) { return point.t_s > t_s; });
  if (next == points_.begin()) return next->value;
  const Point& last = *std::prev(next);
  if (next == points_.end()) return last.value;
  return last.value + (next->value - last.value) * (t_s - last.t_s) / (next->t_s - last.t_s);
}

double Curve::Integral(double t_s) const {
  double area = 0;
  double done_s = 0;
  const auto add_until = [&](double until_s) {
    // On a straight piece the middle value times the width is exact: from 0 to 10 over 4 s gives 5
    // * 4 = 20. The middle also avoids the ambiguous value at a step.
    area += At((done_s + until_s) / 2) * (until_s - done_s);
    done_s = until_s;
  };
  for (const Point& point : points_) {
    if (point.t_s > done_s && point.t_s < t_s) add_until(point.t_s);
  }
  add_until(t_s);
  return area;
}

}  // namespace sim
