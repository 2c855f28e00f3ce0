#pragma once

#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"

namespace qm::forward {

/// Gives every group what the choice of the main target and the warnings need: occlusion, crossing,
/// distance, speed, time to collision, lane position and lane change.
void findAttribute(const Frame& frame, const __AD_DATA_BUS& bus);

/// Resets every group's flags, and flags those that are hidden behind a nearer one of their kind.
void JudgeOcclusion(const Frame& frame, const __AD_DATA_BUS& bus);

/// Whether the group is a vehicle that shows its side rather than its rear.
bool IsCrossObj(const Frame& frame, const _AD_GROUP& group);

bool _qmIntersect(const Box& a, const Box& b);

}  // namespace qm::forward
