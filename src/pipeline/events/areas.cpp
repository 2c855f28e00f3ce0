/*
 * Picks the shape in which a channel's areas are read, checks corner values before areas are
 * taken, and reduces a detected box to the single point that area tests use.
 */
#include "src/pipeline/events/areas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "src/pipeline/channel_table.h"

namespace qm::pipeline {

AreaShape ShapeOf(_DATA_CHANNEL_TYPE_ type) {
  if (IsPassengerDoor(type)) return AreaShape::kDoor;
  return IsFisheye(type) ? AreaShape::kPolygons : AreaShape::kQuadrilaterals;
}

bool HoldsAnObject(_DATA_CHANNEL_TYPE_ type, const ImgCalibPt& areas) {
  return qm::HoldsAnObject(ShapeOf(type), areas);
}

bool AreEntryCorners(const ImgCalibPt& areas) {
  constexpr float kLargest = static_cast<float>(INT32_MAX / kWorkingToCamera);
  const auto fits = [](float value) {
    return std::isfinite(value) && value >= 0 && value <= kLargest;
  };
  // The clamp keeps a wrong nPtNum from reading past tPoint; with no corners the answer is true.
  const int count = std::clamp(areas.nPtNum, 0, kMaxImgCalibPoints);
  return std::all_of(areas.tPoint, areas.tPoint + count,
                     [&](_QM_FLOAT_POINT corner) { return fits(corner.x) && fits(corner.y); });
}

_QM_FLOAT_POINT FootPoint(const _AD_OBJECT_DETECT& object) {
  // The middle is cut to a whole pixel: edges 101 and 204 give 152.
  const int middle = (object.nLeft + object.nRight) / 2;
  return {static_cast<float>(middle), static_cast<float>(object.nBottom)};
}

}  // namespace qm::pipeline
