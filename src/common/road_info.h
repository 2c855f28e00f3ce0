// What the lane detector reads and what it hands out.

#pragma once

#include "adas/detections.h"
#include "adas/frame_records.h"

namespace qm {

/// The forward network's segmentation planes: one byte a pixel, row-major.
inline constexpr int kSegPlaneWidth = 256;
inline constexpr int kSegPlaneHeight = 128;
inline constexpr int kSegPlaneBytes = kSegPlaneWidth * kSegPlaneHeight;

}  // namespace qm
