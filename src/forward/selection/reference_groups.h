#pragma once

#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"

namespace qm::forward {

/// Finds the nearest established object in the own lane, which is the candidate for main target,
/// and in each lane beside it.
void findRefGroup(const Frame& frame, const __AD_DATA_BUS& bus);

/// The lane that a group counts for, or `kUnknown`. Unlike its `nLanePos` this makes do without
/// lines, and allows for the own vehicle changing lanes.
int findGroupPosition(const Frame& frame, const _AD_GROUP& group);

}  // namespace qm::forward
