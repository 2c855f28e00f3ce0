#pragma once

#include "adas/layer_types.h"
#include "src/common/detect_data.h"

namespace qm::pipeline {

/// Writes a tracked frame's objects, in camera pixels, and the values that go with them (speed
/// limit, landmarks, scores, passenger counts) into a cleared result record.
void FillObjects(_DATA_CHANNEL_TYPE_ type, const out_info& frame, _ObjectTrackEventResult* result);

}  // namespace qm::pipeline
