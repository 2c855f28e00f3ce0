#pragma once

#include "adas/layer_types.h"
#include "adas_svc/base/indication_records.h"

namespace zq::rpc {

/// Thins each lane line's points to a few straight segments for the host to draw, leaving out
/// points off the image and sudden jumps to the side.
LdwInfo CvtQmLineToZqLine(const _DARW_POINT_INFO& lines);

}  // namespace zq::rpc
