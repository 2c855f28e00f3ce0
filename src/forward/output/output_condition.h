#pragma once

#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"

/// Which groups are reported, and in what order.
namespace qm::forward {

/// Whether the group has proved itself; stored in `bOutput`. Once reported, a group stays so.
bool judge_output_condition(const Frame& frame, const __AD_DATA_BUS& bus, _AD_GROUP& group);

/// False when most of the group's many point tracks are racing sideways.
bool judge_x_moving(const __AD_DATA_BUS& bus, const _AD_GROUP& group);

/// Sets every group's `nOrder` to one more than the number of groups that it comes before.
void GenGroupOrder(const Frame& frame, const __AD_DATA_BUS& bus);

/// Whether `a` matters more than `b`.
bool CompareRoi(const Frame& frame, const _AD_GROUP& a, const _AD_GROUP& b);

}  // namespace qm::forward
