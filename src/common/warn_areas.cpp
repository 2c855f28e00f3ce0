/*
 * Judges whether an object's foot point can lie in a warning area. The two exported functions take
 * regions in camera pixels, convert them to working pixels and answer 1 or 0. A blind-spot region
 * goes through `WorkingAreas` to `HoldsAnObject`, which searches its areas with `HoldsAPixel`
 * until one will do or, for a door, compares bounds; an overboard region goes straight to
 * `HoldsAPixel`. No state is kept, so calls may come in any order.
 */
#include "src/common/warn_areas.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "adas/layer.h"
#include "src/common/region_tests.h"

namespace qm {
namespace {

bool AllCoincide(const _QM_FLOAT_POINT* corners, int count) {
  return std::all_of(corners, corners + count, [first = corners[0]](_QM_FLOAT_POINT corner) {
    return corner.x == first.x && corner.y == first.y;
  });
}

// Camera pixels to working pixels, in whole pixels as the stages take them.
constexpr int kCameraToWorking = kCameraWidth / kWorkingWidth;

// The division is done in whole numbers, before the cast, so the fraction is dropped towards zero:
// with a ratio of 2, camera x 101 would become 50. A small negative coordinate can become 0, so a
// sign test has to come before this.
_QM_FLOAT_POINT ToWorking(_CalibrationPoint point) {
  return {static_cast<float>(point.x / kCameraToWorking),
          static_cast<float>(point.y / kCameraToWorking)};
}

// The region's areas in working pixels, innermost first; nothing when a coordinate is negative.
std::optional<ImgCalibPt> WorkingAreas(const _BsdWarnRegion& region) {
  ImgCalibPt working{};
  working.nPtNum = kMaxImgCalibPoints;
  const _CalibrationPoint* areas[] = {region.tFirstRegionPoint, region.tSecondRegionPoint,
                                      region.tThirdRegionPoint};
  for (int area = 0; area < 3; ++area) {
    for (int corner = 0; corner < kAlarmAreaCorners; ++corner) {
      const _CalibrationPoint given = areas[area][corner];
      // One negative coordinate refuses the whole region, even in an area that a door does not
      // read.
      if (given.x < 0 || given.y < 0) return std::nullopt;
      working.tPoint[area * kAlarmAreaCorners + corner] = ToWorking(given);
    }
  }
  return working;
}

bool IsSet(const _BsdWarnRegion& region) {
  const _CalibrationPoint* first = region.tFirstRegionPoint;
  return std::any_of(first, first + kMaxImgCalibPoints,
                     [](_CalibrationPoint corner) { return corner.x != 0 || corner.y != 0; });
}

}  // namespace

bool QuadrilateralContains(const _QM_FLOAT_POINT* corners, _QM_FLOAT_POINT point) {
  return !AllCoincide(corners, 4) &&
         QmPointInRect(corners[0], corners[1], corners[2], corners[3], point);
}

bool PolygonContains(const _QM_FLOAT_POINT* corners, _QM_FLOAT_POINT point) {
  // Equal corners 3, 4 and 5 mark a quadrilateral stored as A, B, C, D, D, D. Six equal corners
  // take this branch too, and `QuadrilateralContains` refuses them.
  if (AllCoincide(corners + 3, 3)) return QuadrilateralContains(corners, point);
  return !AllCoincide(corners, 5) && QmPointInPolygon(corners[0], corners[1], corners[2],
                                                      corners[3], corners[4], corners[5], point);
}

bool HoldsAPixel(const _QM_FLOAT_POINT* corners, bool polygon) {
  const int count = polygon ? 6 : 4;
  // Must come before the bounds: NaN would upset the ordering in `minmax_element`, and converting
  // it to int is undefined.
  if (!std::all_of(corners, corners + count, [](_QM_FLOAT_POINT corner) {
        return std::isfinite(corner.x) && std::isfinite(corner.y);
      })) {
    return false;
  }
  const auto [left, right] = std::minmax_element(
      corners, corners + count, [](_QM_FLOAT_POINT a, _QM_FLOAT_POINT b) { return a.x < b.x; });
  const auto [top, bottom] = std::minmax_element(
      corners, corners + count, [](_QM_FLOAT_POINT a, _QM_FLOAT_POINT b) { return a.y < b.y; });
  // Only the pixels of the image within the corners' bounds need a look.
  const auto first = [](float low, int size) {
    // Clamping before the cast keeps huge values within the range of int. Bounds of 10.2 to 20.7
    // give 11 here and 20 from `last`. An area wholly past the far edge starts at `size`, and one
    // wholly before 0 ends at -1, so the loops find nothing to visit.
    return static_cast<int>(std::clamp(std::ceil(low), 0.0f, static_cast<float>(size)));
  };
  const auto last = [](float high, int size) {
    return static_cast<int>(std::clamp(std::floor(high), -1.0f, static_cast<float>(size - 1)));
  };
  const auto contains = [&](int x, int y) {
    const _QM_FLOAT_POINT point = {static_cast<float>(x), static_cast<float>(y)};
    return polygon ? PolygonContains(corners, point) : QuadrilateralContains(corners, point);
  };
  // With its neighbours to the right and below, so that an area without width or height, whose
  // edge alone passes through pixels, holds none.
  const int bottom_row = last(bottom->y, kWorkingHeight) - 1;
  // One less than the last column, so that x + 1 stays inside the bounds and the image: with a
  // last column of 20, x stops at 19.
  const int right_column = last(right->x, kWorkingWidth) - 1;
  for (int y = first(top->y, kWorkingHeight); y <= bottom_row; ++y) {
    for (int x = first(left->x, kWorkingWidth); x <= right_column; ++x) {
      if (contains(x, y) && contains(x + 1, y) && contains(x, y + 1) && contains(x + 1, y + 1)) {
        return true;
      }
    }
  }
  return false;
}

bool HoldsAnObject(AreaShape shape, const ImgCalibPt& areas) {
  if (shape == AreaShape::kDoor) {
    constexpr int kDoorCorners = 4;
    const _QM_FLOAT_POINT* corners = areas.tPoint;
    const auto [left, right] =
        std::minmax_element(corners, corners + kDoorCorners,
                            [](_QM_FLOAT_POINT a, _QM_FLOAT_POINT b) { return a.x < b.x; });
    const auto [top, bottom] =
        std::minmax_element(corners, corners + kDoorCorners,
                            [](_QM_FLOAT_POINT a, _QM_FLOAT_POINT b) { return a.y < b.y; });
    const auto spans = [](float low, float high, int size) {
      // Strictly greater, after cutting to the image: 10 to 10 fails and 10 to 11 passes, while
      // -20 to -5 compares -5 with 0 and fails.
      return std::min(high, static_cast<float>(size - 1)) > std::max(low, 0.0f);
    };
    return spans(left->x, right->x, kWorkingWidth) && spans(top->y, bottom->y, kWorkingHeight);
  }
  for (int area = 0; area < kMaxImgCalibPoints; area += kAlarmAreaCorners) {
    if (HoldsAPixel(areas.tPoint + area, shape == AreaShape::kPolygons)) return true;
  }
  return false;
}

}  // namespace qm

int QmIsWarnRegion(const _BsdWarnRegion* region, int shape) {
  // Checked before the cast to `AreaShape`; this relies on the quadrilateral and door constants
  // being the lowest and the highest.
  if (region == nullptr || shape < QM_AREAS_QUADRILATERALS || shape > QM_AREAS_DOOR) return 0;
  if (!qm::IsSet(*region)) return 0;
  const std::optional<qm::ImgCalibPt> working = qm::WorkingAreas(*region);
  return working && qm::HoldsAnObject(static_cast<qm::AreaShape>(shape), *working) ? 1 : 0;
}

int QmIsOverBoardWarnRegion(const _OverBoardWarnRegion* region) {
  if (region == nullptr) return 0;
  _QM_FLOAT_POINT corners[4];
  // An all-zero region needs no `IsSet` test here, as its coinciding corners contain nothing.
  // `corners` must have room for each point of `tPoint`.
  std::transform(std::begin(region->tPoint), std::end(region->tPoint), corners, qm::ToWorking);
  return qm::HoldsAPixel(corners, false) ? 1 : 0;
}
