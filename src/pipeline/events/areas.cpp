#include "src/pipeline/events/areas.h"

#include "src/pipeline/channel_table.h"

namespace qm::pipeline {

AreaShape ShapeOf(_DATA_CHANNEL_TYPE_ type) {
  if (IsPassengerDoor(type)) return AreaShape::kDoor;
  return IsFisheye(type) ? AreaShape::kPolygons : AreaShape::kQuadrilaterals;
}

bool HoldsAnObject(_DATA_CHANNEL_TYPE_ type, const ImgCalibPt& areas) {
  return qm::HoldsAnObject(ShapeOf(type), areas);
}

_QM_FLOAT_POINT FootPoint(const _AD_OBJECT_DETECT& object) {
  const int middle = (object.nLeft + object.nRight) / 2;
  return {static_cast<float>(middle), static_cast<float>(object.nBottom)};
}

}  // namespace qm::pipeline
