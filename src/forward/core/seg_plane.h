#pragma once

#include "src/common/geometry_types.h"
#include "src/common/road_info.h"

namespace qm::forward {

/// The size of a segmentation plane's cell in working pixels.
constexpr float kCellWidth = static_cast<float>(kWorkingWidth) / kSegPlaneWidth;
constexpr float kCellHeight = static_cast<float>(kWorkingHeight) / kSegPlaneHeight;

}  // namespace qm::forward
