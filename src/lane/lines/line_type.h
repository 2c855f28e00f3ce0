// What kind of marking each line is: solid or dashed, single or double, and of which colour.
#pragma once

#include "src/lane/road_state.h"

namespace qm::lane {

/// Flags the lines that are a curb or have one beside them.
void QmOutPutLaneHaveCurb(const GroupTable& groups, RoadState& road);

/// Adds this frame to the history of each line that was seen in it, and decides its type from the
/// last 15 m of driving. At walking pace and below that takes too long, and the type stays open.
void QmAnalysisLaneType(const Frame& frame, const _DaxSegDataPointer& seg, RoadState& road);

}  // namespace qm::lane
