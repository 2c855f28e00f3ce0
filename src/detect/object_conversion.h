#pragma once

#include "adas/layer_types.h"
#include "src/detect/detect_object.h"

namespace qm::detect {

/// Writes a channel's detections to `objects` (room for `kMaxDetections`), with their boxes in
/// working pixels. Object i is detection i, except on the driver and cabin channels, which keep a
/// slot per class. Face-count boxes are made square, in `results` too.
void ConvertDetectObjToTrackObj(PostDetectionSegmentResults& results, DetectObject* objects,
                                _DATA_CHANNEL_TYPE_ type);

}  // namespace qm::detect
