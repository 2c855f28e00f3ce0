#pragma once

#include <cstdint>

#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"

namespace qm::forward {

/// Looks for a band across the road ahead in the crosswalk plane, which may be null, and starts,
/// updates or drops the one tracked crosswalk.
void qmTrackGroudMark(const Frame& frame, const __AD_DATA_BUS& bus, const uint8_t* plane);

/// Starts the crosswalk with a new id. Its distance is 0 until the next measurement.
void GenerateMarkGroup(const Frame& frame, const __AD_DATA_BUS& bus, const _QM_RECT& box);

}  // namespace qm::forward
