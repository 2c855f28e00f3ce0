#include "src/common/region_tests.h"

#include <cmath>

namespace qm {
namespace {

using Point = _QM_FLOAT_POINT;

/// The sign of the cross product of `a - origin` and `b - origin`, in whole pixels. Products of
/// pixel coordinates are exact in double.
int Turn(Point origin, Point a, Point b) {
  const auto offset = [](float value, float from) {
    return static_cast<double>(std::trunc(value)) - std::trunc(from);
  };
  const double cross =
      offset(a.x, origin.x) * offset(b.y, origin.y) - offset(a.y, origin.y) * offset(b.x, origin.x);
  return (cross > 0) - (cross < 0);
}

/// Whether `p` lies in the angle at `corner` between its edges to `u` and `w`.
bool InCorner(Point corner, Point u, Point w, Point p) {
  const int from_w = Turn(corner, w, p);
  const int to_u = Turn(corner, p, u);
  const int opening = Turn(corner, w, u);
  if (from_w == to_u) return from_w * opening >= 0;
  return opening != 0 && from_w + to_u == opening;
}

}  // namespace

bool PointInTriangle(Point a, Point b, Point c, Point p) {
  return InCorner(a, b, c, p) && InCorner(c, a, b, p);
}

bool QmPointInRect(Point p0, Point p1, Point p2, Point p3, Point p) {
  const bool p0_sees_p2 = InCorner(p0, p1, p3, p2);
  const bool p2_sees_p0 = InCorner(p2, p1, p3, p0);
  if (p0_sees_p2 && p2_sees_p0) return InCorner(p0, p1, p3, p) && InCorner(p2, p1, p3, p);
  // A concave quadrilateral is split along the diagonal through its reflex corner.
  if (p0_sees_p2 || p2_sees_p0) {
    return PointInTriangle(p0, p2, p1, p) || PointInTriangle(p0, p2, p3, p);
  }
  return PointInTriangle(p0, p1, p3, p) || PointInTriangle(p2, p1, p3, p);
}

bool QmPointInPolygon(Point p0, Point p1, Point p2, Point p3, Point p4, Point /*p5*/, Point p) {
  return PointInTriangle(p0, p1, p2, p) || PointInTriangle(p2, p3, p4, p) ||
         PointInTriangle(p0, p2, p4, p);
}

bool InOrOutPolygon(int count, const float* xs, const float* ys, float px, float py) {
  int crossings_to_the_left = 0;
  for (int to = 0; to < count; ++to) {
    const int from = (to + count - 1) % count;
    if ((ys[to] < py) == (ys[from] < py)) continue;
    const float crossing_x = (xs[from] - xs[to]) * (py - ys[to]) / (ys[from] - ys[to]) + xs[to];
    if (crossing_x < px) ++crossings_to_the_left;
  }
  return crossings_to_the_left % 2 == 1;
}

}  // namespace qm
