// From segmentation planes to points: one per run of marking or curb pixels and plane row, sorted
// into slots by connected component.
#pragma once

#include <array>
#include <cstdint>

#include "src/common/labelling.h"
#include "src/lane/lane_points.h"
#include "src/lane/points/fork_removal.h"
#include "src/lane/road_state.h"

namespace qm::lane {

/// Work storage; it carries nothing from one frame to the next.
struct PlaneWork {
  QmClassLabelpixel labeller{kSegPlaneWidth, kSegPlaneHeight};
  LabelMap g_Secondlabelmap{};
  RunTable runs;
  std::array<uint8_t, kSegPlaneBytes> curb_copy{};
};

/// The lowest row of a pedestrian crossing; 0 without one.
[[nodiscard]] int QmProcessZebra(const uint8_t* plane);

/// Drops the near points at which a piece jumps sideways.
void QmFilterNoisePoint(LanePointArray& slots);

/// Fills `points` and returns the crossing row. The marking plane loses its border and its forks,
/// and is read again in that state when the lines' widths are measured.
int qmSegmentImgPoints(const _DaxSegDataPointer& seg, const Frame& frame, PlaneWork& work,
                       PlanePoints& points);

}  // namespace qm::lane
