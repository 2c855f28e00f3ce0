// Chooses, among a frame's groups, the one for each line slot. A chosen group carries the slot's
// role in `nLaneState`. Arcs are preferred to plain groups throughout.
#pragma once

#include "src/lane/road_state.h"

namespace qm::lane {

/// The group for a side's main line, or null.
[[nodiscard]] PointGroup* QmFindMainLane(const RoadState& road, Side side, GroupTable& groups);

/// When a marking has divided the lane for 1.2 s, as at the start of a turning lane, it becomes the
/// main line of its side and the old one moves out. Unseen for more than 0.36 s, it starts again.
void QmSplitLane(const Frame& frame, RoadState& road, GroupTable& groups, ChosenGroups& chosen);

/// The group for a side's outer line: about a lane beyond the main line, or else a curb anywhere
/// in that lane. Null without a main line.
[[nodiscard]] PointGroup* FindOuterLane(const RoadState& road, Side side,
                                        const ChosenGroups& chosen, GroupTable& groups);

[[nodiscard]] inline PointGroup* qmFindLeftLanePlus(const RoadState& road,
                                                    const ChosenGroups& chosen,
                                                    GroupTable& groups) {
  return FindOuterLane(road, kLeft, chosen, groups);
}
[[nodiscard]] inline PointGroup* qmFindRightLanePlus(const RoadState& road,
                                                     const ChosenGroups& chosen,
                                                     GroupTable& groups) {
  return FindOuterLane(road, kRight, chosen, groups);
}

}  // namespace qm::lane
