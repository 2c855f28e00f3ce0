#pragma once

#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"

/// Chooses the one object that the collision and headway warnings watch. Groups gather votes while
/// they are the candidate and lose them while they are not, so that a single frame's error neither
/// makes nor breaks a main target.
namespace qm::forward {

/// One frame of the contest. Afterwards at most one group is the main target.
void findROIGroup(const Frame& frame, const __AD_DATA_BUS& bus);

/// The slot of this frame's candidate, or `kNone`.
int find_candidate_roi(const Frame& frame, const __AD_DATA_BUS& bus);

/// One frame of the contest between the main target and a different candidate.
void choose_best_roi(const Frame& frame, _AD_GROUP& holder, _AD_GROUP& rival);

}  // namespace qm::forward
