#pragma once

#include "src/common/region_tests.h"

// The warning code names the point-in-region tests as its own.
namespace qm::forward {

using qm::InOrOutPolygon;
using qm::PointInTriangle;
using qm::QmPointInPolygon;
using qm::QmPointInRect;

}  // namespace qm::forward
