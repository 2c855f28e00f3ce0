#pragma once

#include <array>
#include <cstdint>

#include "src/common/road_info.h"

namespace qm::lane {

/// The value of a marking pixel in the lane plane, and of a curb pixel in the curb plane.
inline constexpr uint8_t kSetPixel = 1;

/// The connected component of each pixel of a plane, from 1; 0 for the background.
using LabelMap = std::array<int32_t, kSegPlaneBytes>;

/// Components from this label on are ignored.
inline constexpr int kLabelLimit = 64;

template <typename Pixel>
[[nodiscard]] Pixel* PlaneRow(Pixel* plane, int row) {
  return plane + row * kSegPlaneWidth;
}

}  // namespace qm::lane
