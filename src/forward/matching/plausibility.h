#pragma once

#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"

namespace qm::forward {

/// Whether a young group can be a real object: it was matched in this frame, its size on the
/// ground suits its class, and it is not just part of an object that is already reported.
bool judge_reasonable(const Frame& frame, const __AD_DATA_BUS& bus, const _AD_GROUP& group);

}  // namespace qm::forward
