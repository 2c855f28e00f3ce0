#pragma once

#include <array>
#include <cstdint>

#include "src/common/detect_data.h"
#include "src/detect/network/decoder_config.h"

namespace qm::detect {

/// One decoded box, in pixels of the network's input.
struct PostDetecionInfo {
  int32_t class_number;
  float top;
  float left;
  float right;
  float bottom;
  float score;

  [[nodiscard]] float width() const { return right - left; }
  [[nodiscard]] float height() const { return bottom - top; }
};
using Detection = PostDetecionInfo;

/// What one run of a detection network found. Iterating gives the valid detections: group by
/// group, the strongest of each first, unless more than `kMaxDetections` had to be thinned out.
struct PostDetectionSegmentResults {
  std::array<Detection, kMaxDetections> detections{};
  int32_t nDetectNum = 0;
  MaskShape mask_shape;           ///< No channels when the run gave no mask.
  const uint8_t* mask = nullptr;  ///< Planes of 0 and 1; the decoder's, valid until its next run.

  Detection* begin() { return detections.data(); }
  Detection* end() { return begin() + nDetectNum; }
  [[nodiscard]] const Detection* begin() const { return detections.data(); }
  [[nodiscard]] const Detection* end() const { return begin() + nDetectNum; }
};

}  // namespace qm::detect
