// Whether an object stands in a warning area. Working pixels. The tests are the layer's common
// ones, which judge the host's regions as well.
#pragma once

#include "adas/layer_types.h"
#include "src/common/blind_spot_records.h"
#include "src/common/forward_records.h"
#include "src/common/warn_areas.h"

namespace qm::pipeline {

using qm::HoldsAPixel;
using qm::PolygonContains;
using qm::QuadrilateralContains;

/// How a channel of this type reads its areas.
[[nodiscard]] AreaShape ShapeOf(_DATA_CHANNEL_TYPE_ type);

/// `qm::HoldsAnObject` for a channel of this type.
[[nodiscard]] bool HoldsAnObject(_DATA_CHANNEL_TYPE_ type, const ImgCalibPt& areas);

/// Whether every corner is one that the region entries could have given: a number, not negative
/// and no larger than a camera coordinate can be, so that a file and an entry take the same areas.
[[nodiscard]] bool AreEntryCorners(const ImgCalibPt& areas);

/// The middle of the box's bottom edge.
[[nodiscard]] _QM_FLOAT_POINT FootPoint(const _AD_OBJECT_DETECT& object);

}  // namespace qm::pipeline
