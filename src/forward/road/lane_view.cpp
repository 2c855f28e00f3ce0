/*
 * Finds the side of a lane line on which an image point lies, from the nearest line points below
 * and above its row and a cross product.
 */
#include "src/forward/road/lane_view.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qm::forward {
namespace {

constexpr float kRowsBelow = 10;
constexpr float kRowsAbove = 35;

/// Keeps the point nearer to `row`; on equal rows the one further right.
void KeepNearer(_QM_FLOAT_POINT point, float row, std::optional<_QM_FLOAT_POINT>& best) {
  if (!best || std::fabs(point.y - row) < std::fabs(best->y - row) ||
      (point.y == best->y && point.x > best->x)) {
    best = point;
  }
}

}  // namespace

int LaneView::qm_lane_src_pos(LaneSlot slot, _QM_FLOAT_POINT point) const {
  if (!Has(slot)) return 0;
  std::optional<_QM_FLOAT_POINT> lower, upper;
  for (int i = 0; i < std::min<int>(road_.nPointCount[slot], kMaxLanePoints); ++i) {
    const _QM_FLOAT_POINT on_line = {static_cast<float>(road_.nPointX[slot][i]),
                                     static_cast<float>(road_.nPointY[slot][i])};
    if (Within(on_line.y, point.y, point.y + kRowsBelow)) {
      KeepNearer(on_line, point.y, lower);
    } else if (Within(on_line.y, point.y - kRowsAbove, point.y)) {
      KeepNearer(on_line, point.y, upper);
    }
  }
  if (!lower || !upper) return 0;

  // Points close together give no dependable direction.
  const float dx = upper->x - lower->x;
  const float dy = upper->y - lower->y;
  // Either measure is enough: a pair more than 5 rows apart passes even if it is only 6 pixels
  // long.
  if (dy >= -5 && dx * dx + dy * dy <= 8 * 8) return 0;
  // Image rows grow downwards, so dy is negative. For an upright line with dx = 0 and dy = -20, a
  // point 3 pixels to the right gives 60, hence 1.
  const float cross = dx * (point.y - lower->y) - dy * (point.x - lower->x);
  return (cross > 0) - (cross < 0);
}

}  // namespace qm::forward
