#pragma once

#include <optional>

#include "src/common/forward_records.h"
#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"

/// Vehicles tracked across a step too long to bridge: the frames between were not seen, and the
/// step's length may be no more than the longest that the channel's clock counts.
namespace qm::forward {

/// Before a frame whose step no tracking bridges: each tracked vehicle that one of the frame's
/// detections shows where its own motion has taken it keeps its track, its history and its id,
/// and continues from that detection; every other object is forgotten and, if still in view,
/// starts afresh. The warnings forget what they kept of a main target that is not carried.
void CarryTracksAcrossGap(const Frame& frame, const __AD_DATA_BUS& bus, const _QM_PARAS& input);

/// Whether the group was carried across a gap and the frames since have not yet confirmed it: its
/// closing speed rests on history from before the gap, and a warning rests only on what its box
/// has read since (`SpeedToWarnOn`).
bool IsOnProbation(const _AD_GROUP& group);

/// The closing speed that a warning may rest on, m/s (negative while closing): the tracked one, or
/// for a vehicle on probation the slowest closing that both its box since the gap and its tracked
/// speed allow; none until its box has read a speed of its own since the gap.
std::optional<float> SpeedToWarnOn(const _AD_GROUP& group);

/// Before each frame: a carried vehicle is confirmed once the mean closing speed that its box has
/// read since the gap agrees with its tracked speed within that reading's doubt, which shrinks with
/// the time since; one that does not agree in twice that time is forgotten and starts afresh.
void ConfirmCarriedTracks(const __AD_DATA_BUS& bus);

/// Where a vehicle last seen at `group` is expected after `step_s`, and how far from there a
/// detection may lie and still be taken for it.
struct CarriedPrediction {
  float distance_m;  ///< From the vehicle's front.
  float distance_doubt_m;
  float lateral_m;  ///< Of the box's middle, from the camera's axis.
  float lateral_doubt_m;
};
CarriedPrediction PredictOverGap(const Frame& frame, const _AD_GROUP& group, float step_s);

}  // namespace qm::forward
