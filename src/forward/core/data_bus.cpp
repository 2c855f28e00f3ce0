/*
 * Helpers over the tracking pools; the pointers they return refer to pool slots, not to copies.
 */
#include "src/forward/core/data_bus.h"

#include <limits>

namespace qm::forward {

MemberTracks::MemberTracks(const __AD_DATA_BUS& bus, const _AD_GROUP& group, int min_points) {
  for (int i = 0; i < group.nTrackNum; ++i) {
    _AD_TRACK& track = bus.pInnerData->pTracks[group.pTrackIndex[i]];
    if (track.nPointNum >= min_points) tracks_[size_++] = &track;
  }
}

int32_t NextId(int32_t& last_id) {
  // Testing before adding avoids signed overflow: 2147483647 is followed by 1, and so is a
  // negative counter.
  const bool wraps = last_id < 0 || last_id == std::numeric_limits<int32_t>::max();
  last_id = wraps ? 1 : last_id + 1;
  return last_id;
}

_AD_GROUP* FindMainTarget(const __AD_DATA_BUS& bus) {
  for (_AD_GROUP& group : bus.Groups()) {
    if (group.bMainTarget) return &group;
  }
  return nullptr;
}

}  // namespace qm::forward
