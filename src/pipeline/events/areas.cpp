#include "src/pipeline/events/areas.h"

#include <algorithm>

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

_QM_FLOAT_POINT FootPoint(const _AD_OBJECT_DETECT& object) {
  const int middle = (object.nLeft + object.nRight) / 2;
  return {static_cast<float>(middle), static_cast<float>(object.nBottom)};
}

}  // namespace qm::pipeline
