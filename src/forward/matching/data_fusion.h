#pragma once

#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"
#include "src/forward/matching/pairing.h"

namespace qm::forward {

/// Ties the frame's detections to the groups: updates every group, founds one for every entry that
/// none has won, then updates the tails and the traffic signs.
void dataFusion(const Frame& frame, const __AD_DATA_BUS& bus, const _QM_PARAS& input);

/// Founds a group on an entry. False when the entry is no road user or the pool is full.
bool generateGroup(const Frame& frame, const __AD_DATA_BUS& bus, _MatchTailPair& entry);

}  // namespace qm::forward
