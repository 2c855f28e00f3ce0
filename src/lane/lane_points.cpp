/*
 * Orders, thins and measures point lists. Thinning and span take the first and last entries as a
 * piece's ends, so their input must already be in order.
 */
#include "src/lane/lane_points.h"

#include <algorithm>

namespace qm::lane {
namespace {

bool IsOffAxes(_QM_POINT point) { return point.x != 0 && point.y != 0; }

}  // namespace

void qmQuickSortByY(PointList& points) {
  // Ties are ordered too, so that every standard library gives the same list.
  std::sort(points.begin(), points.end(),
            [](_QM_POINT a, _QM_POINT b) { return a.y != b.y ? a.y > b.y : a.x < b.x; });
}

_QM_POINT qmGetLaneMinPoint(const PointList& points) {
  // Returned as it is when no point qualifies; its x of 0 tells it from a real result, as points
  // on an axis are skipped.
  _QM_POINT nearest{0, 500'000};
  for (const _QM_POINT point : points) {
    if (IsOffAxes(point) && point.y < nearest.y) nearest = point;
  }
  return nearest;
}

_QM_POINT qmGetLaneMaxPoint(const PointList& points) {
  _QM_POINT farthest{0, -50'000};
  for (const _QM_POINT point : points) {
    if (IsOffAxes(point) && point.y > farthest.y) farthest = point;
  }
  return farthest;
}

int ThinningStep(const PointList& points) {
  if (points.size() > 60) return 3;
  return points.size() > 40 ? 2 : 1;
}

PointList ThinOut(const PointList& points, int dense_row) {
  const int step = ThinningStep(points);
  PointList thinned;
  for (int i = 0; i < points.size(); i += points[i].y <= dense_row ? 1 : step) {
    thinned.Push(points[i]);
  }
  // Keeps the far end whatever the stride. With 45 points and stride 2 the loop already ends on
  // index 44, so that point appears twice.
  if (!points.empty()) thinned.Push(points.back());
  return thinned;
}

int SquaredSpan(const PointList& points) {
  if (points.empty()) return 0;
  const int dx = points.back().x - points.front().x;
  const int dy = points.back().y - points.front().y;
  return dx * dx + dy * dy;
}

}  // namespace qm::lane
