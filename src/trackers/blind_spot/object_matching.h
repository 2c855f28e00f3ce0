// Which detection continues which object. Working pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "adas/geometry.h"

namespace qm::trackers {

/// The share of `b` that `a` covers; 1 when either lies within the other.
float fMaxOverlapRatio_bus(const _QM_RECT& a, const _QM_RECT& b);

/// How far a detection is from an object's predicted box; negative when it cannot be that object.
float mulDistance_korvel(const _QM_RECT& detected, const _QM_RECT& predicted);

/// A detection's claim to an object.
struct _QM_MATCH_EDGE {
  static constexpr int32_t kNone = -1;

  int32_t detection;  ///< index; kNone while the edge is only held in reserve
  int32_t object;     ///< id; kNone once another detection has a better claim
  float distance;

  bool active() const { return detection != kNone; }
  bool matched() const { return active() && object != kNone; }
};

/// Settles competing claims greedily, in one pass: each detection claims its nearest object, the
/// nearer claimant wins, and the loser falls back on its next edge. The edges of one detection must
/// be adjacent. Afterwards the matched edges pair detections and objects one to one.
void qmFindMatchPairs_korvel_0(std::vector<_QM_MATCH_EDGE>& edges);

}  // namespace qm::trackers
