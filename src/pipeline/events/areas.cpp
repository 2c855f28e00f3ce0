#include "src/pipeline/events/areas.h"

#include <algorithm>
#include <cmath>

#include "src/forward/warn/region_tests.h"

namespace qm::pipeline {
namespace {

bool AllCoincide(const _QM_FLOAT_POINT* corners, int count) {
  return std::all_of(corners, corners + count, [first = corners[0]](_QM_FLOAT_POINT corner) {
    return corner.x == first.x && corner.y == first.y;
  });
}

}  // namespace

bool QuadrilateralContains(const _QM_FLOAT_POINT* corners, _QM_FLOAT_POINT point) {
  return !AllCoincide(corners, 4) &&
         forward::QmPointInRect(corners[0], corners[1], corners[2], corners[3], point);
}

bool PolygonContains(const _QM_FLOAT_POINT* corners, _QM_FLOAT_POINT point) {
  if (AllCoincide(corners + 3, 3)) return QuadrilateralContains(corners, point);
  return !AllCoincide(corners, 5) &&
         forward::QmPointInPolygon(corners[0], corners[1], corners[2], corners[3], corners[4],
                                   corners[5], point);
}

bool HoldsAPixel(const _QM_FLOAT_POINT* corners, bool polygon) {
  const int count = polygon ? 6 : 4;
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

_QM_FLOAT_POINT FootPoint(const _AD_OBJECT_DETECT& object) {
  const int middle = (object.nLeft + object.nRight) / 2;
  return {static_cast<float>(middle), static_cast<float>(object.nBottom)};
}

}  // namespace qm::pipeline
