#pragma once

#include <bitset>
#include <cstdint>

#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"
#include "src/forward/matching/pairing.h"

/// Decides which of the frame's entries belongs to which group.
namespace qm::forward {

/// Fills every group's candidate list with the entries that could be it, each with a cost.
void findMatchGraph(const Frame& frame, const __AD_DATA_BUS& bus, const PairList& pairs);

/// Gives each entry in turn to the group that wants it most at the lowest whole cost. The winner
/// keeps only that candidate and all others lose it. Returns the entries that were won.
std::bitset<kMaxPairs> AssignEntries(const __AD_DATA_BUS& bus, int pair_count);

/// Removes an entry from the group's candidates, if it is among them.
void EraseMatchPath(_AD_GROUP& group, int pair_index);

/// A cost for every group and entry from class, size and overlap alone; the largest value where
/// the two cannot match.
void compute_costmap(const __AD_DATA_BUS& bus, const PairList& pairs,
                     int32_t (&costs)[kMaxGroups][kMaxPairs]);

/// The larger size over the smaller; huge when one is not positive.
float qm_width_dist(const Box& a, const Box& b);
float qm_height_dist(const Box& a, const Box& b);

/// How well an entry's class suits a group: 1 well, 2 tolerably, -1 not at all.
int qm_type_dist(const _AD_GROUP& group, int entry_class);

/// The number of member tracks that end strictly inside `box`.
int FindInnerTrackNum(const __AD_DATA_BUS& bus, const _AD_GROUP& group, const _QM_RECT& box);

/// Intersection over union, with inclusive pixel edges.
float overlap_ratio(const Box& a, const Box& b);

/// The penalty for one box lying inside another; none is charged.
inline int qmRectInnerDist(const _QM_RECT& /*a*/, const _QM_RECT& /*b*/) { return 0; }

}  // namespace qm::forward
