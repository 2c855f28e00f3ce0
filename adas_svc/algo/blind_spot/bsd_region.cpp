#include "adas_svc/algo/blind_spot/bsd_region.h"

#include <algorithm>
#include <iterator>

#include "adas_svc/base/host_records.h"

namespace zq::rpc {
namespace {

// A target on the image's edge, or this close to the region's far end, is not placed reliably.
constexpr int kImageMarginPx = 10;
constexpr int kFarMarginPx = 20;

/// The x at height `y` of the line from `far` to `near`; a level line counts as upright.
double EdgeX(_CalibrationPoint far, _CalibrationPoint near, int y) {
  if (near.y == far.y) return far.x;
  const double far_x = far.x;
  const double far_y = far.y;
  return far_x + (near.x - far_x) * (y - far_y) / (near.y - far_y);
}

/// A line across the watched trapezoid.
struct Rung {
  int left;
  int right;
  int y;
};

// Near to far; each pair of neighbours bounds one area.
constexpr Rung kSideRungs[] = {
    {36, 1243, 713}, {72, 1207, 597}, {109, 1170, 474}, {145, 1134, 351}};
constexpr Rung kEndRungs[] = {{245, 952, 713}, {281, 916, 594}, {318, 880, 469}, {354, 843, 344}};

void FillArea(const Rung& near, const Rung& far, _CalibrationPoint (&area)[6]) {
  area[0] = {near.left, near.y};
  area[1] = {near.right, near.y};
  area[2] = {far.right, far.y};
  std::fill(area + 3, std::end(area), _CalibrationPoint{far.left, far.y});
}

_BsdWarnRegion RegionOf(const Rung (&rungs)[4]) {
  _BsdWarnRegion region{};
  FillArea(rungs[0], rungs[1], region.tFirstRegionPoint);
  FillArea(rungs[1], rungs[2], region.tSecondRegionPoint);
  FillArea(rungs[2], rungs[3], region.tThirdRegionPoint);
  return region;
}

}  // namespace

bool BsdRegion::IsTargetMatch(int x, int y, int bottom) const {
  if (x < kImageMarginPx || x > ASI_REFERENCE_WIDTH || y < kImageMarginPx ||
      y > ASI_REFERENCE_HEIGHT) {
    return false;
  }
  if (m_Shape == Shape::kTrapezoid) return IsValidFishTarget(x, y);
  if (m_Shape == Shape::kAnywhere) return true;
  const _CalibrationPoint near = m_Points.tThirdRegionPoint[2];
  const _CalibrationPoint far = m_Points.tThirdRegionPoint[3];
  return bottom >= far.y && x >= EdgeX(far, near, y);
}

bool BsdRegion::IsValidFishTarget(int x, int y) const {
  const _CalibrationPoint near_left = m_Points.tFirstRegionPoint[0];
  const _CalibrationPoint near_right = m_Points.tFirstRegionPoint[1];
  const _CalibrationPoint far_right = m_Points.tThirdRegionPoint[2];
  const _CalibrationPoint far_left = m_Points.tThirdRegionPoint[3];
  return y - kFarMarginPx >= far_right.y && x >= near_left.x && x <= near_right.x &&
         x >= EdgeX(far_left, near_left, y) && x <= EdgeX(far_right, near_right, y);
}

_BsdWarnRegion GetDefaultFishParam(int position) {
  if (position == ASI_BSD_RIGHT_FRONT || position == ASI_BSD_LEFT_FRONT)
    return RegionOf(kSideRungs);
  if (position == ASI_BSD_FRONT || position == ASI_BSD_REAR) return RegionOf(kEndRungs);
  return {};
}

void ReduceDemarcateWide(int* a, int* b) {
  const int sixth = (*b - *a) / 6;
  *a += sixth;
  *b -= sixth;
}

}  // namespace zq::rpc
