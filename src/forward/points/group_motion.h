#pragma once

#include "src/forward/core/data_bus.h"
#include "src/forward/core/frame.h"

namespace qm::forward {

/// Opens the frame for every group: measures how its points have moved, predicts its box from that,
/// and gives its histories a new entry.
void trackGroup(const Frame& frame, const __AD_DATA_BUS& bus);

/// Filters the measured displacement and scale into `stPredRect`, and extends the histories.
void UpdateGroupCenterTr(const Frame& frame, _AD_GROUP& group);

/// Sets `nEgoShiftX`; 0 without a full trajectory of the own vehicle.
void QmGetChangePositionFromLastFrame(const Frame& frame, _AD_GROUP& group);

}  // namespace qm::forward
