#pragma once

#include <initializer_list>
#include <vector>

namespace sim {

/// A value over scene time: straight between its points, level before the first and after the
/// last. Two points at one time make a step. A plain number is a constant.
class Curve {
 public:
  struct Point {
    double t_s, value;
  };

  Curve(double constant = 0) : points_{{0, constant}} {}
  Curve(std::initializer_list<Point> points) : Curve(std::vector<Point>(points)) {}
  /// Throws std::invalid_argument unless there are points, in order of time.
  explicit Curve(std::vector<Point> points);

  /// `before` until `t_s`, then `after`.
  static Curve Step(double t_s, double before, double after);
  /// `inside` from `from_s` until `until_s`, else `outside`.
  static Curve During(double from_s, double until_s, double inside = 1, double outside = 0);

  /// This curve, but `inside` from `from_s` until `until_s`.
  Curve Overlaid(double from_s, double until_s, double inside) const;

  double At(double t_s) const;
  const std::vector<Point>& points() const { return points_; }
  /// For a curve that is a switch.
  bool On(double t_s) const { return At(t_s) >= 0.5; }
  /// The area from 0 to `t_s`.
  double Integral(double t_s) const;

 private:
  std::vector<Point> points_;
};

}  // namespace sim
