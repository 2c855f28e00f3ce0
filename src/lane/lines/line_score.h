// A line's score, 0 to 1, says how much of it was seen; 25 m of road earn the full score.
#pragma once

#include "src/lane/road_state.h"

namespace qm::lane {

/// With `doubtful_fit` every line is held at a middling score.
void QmAnalysisLaneScore(const Frame& frame, bool doubtful_fit, RoadState& road);

/// A variant that doubts a lane of unusual width instead of a young one.
void QmAnalysisLaneScorefFromOptiLane(const Frame& frame, RoadState& road);

}  // namespace qm::lane
