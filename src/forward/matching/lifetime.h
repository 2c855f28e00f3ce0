#pragma once

#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"

namespace qm::forward {

/// Deletes every group that has gone without a detection for longer than it is allowed to. The last
/// group takes the slot of a deleted one.
void filterGroup(const Frame& frame, const __AD_DATA_BUS& bus);

/// The number of member tracks that have lasted long enough to carry the group by themselves.
int get_long_track(const __AD_DATA_BUS& bus, const _AD_GROUP& group);

}  // namespace qm::forward
