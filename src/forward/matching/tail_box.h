#pragma once

#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"
#include "src/forward/matching/pairing.h"

/// Keeps the box of each vehicle's rear face. Unlike the body box it does not grow as the vehicle's
/// side comes into view, so its width is the best measure of distance. For any other object the
/// tail box is simply the object's box.
namespace qm::forward {

/// Takes this frame's tail matches and runs `update_tail_info` for every group.
void UpdateGroupTail(const Frame& frame, const __AD_DATA_BUS& bus, const PairList& pairs);

/// Moves the tail box, records it and filters its size.
void update_tail_info(const Frame& frame, _AD_GROUP& group);

/// Carries the tail on by the flow, with the help of this frame's match when there is one. Without
/// either it follows the body.
void update_group_tail(const Frame& frame, _AD_GROUP& group);

/// Follows `match` as far as a real vehicle can have moved and grown in one frame.
void limit_group_tail(_AD_GROUP& group, const Box& match);

/// Goes half way from the tail as the flow carries it to `match`.
void limit_update_group_tail(_AD_GROUP& group, const Box& match);

}  // namespace qm::forward
