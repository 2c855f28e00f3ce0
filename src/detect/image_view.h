#pragma once

#include <cstdint>

#include "src/common/geometry_types.h"

namespace qm::detect {

struct ImageSize {
  int32_t width;
  int32_t height;
};

constexpr _QM_RECT kWholeCamera{0, 0, kCameraWidth, kCameraHeight};

/// An image that shows a region of the camera's picture, and the way back from its pixels.
struct ImageView {
  ImageSize size;
  _QM_RECT region;  ///< In camera pixels.

  [[nodiscard]] float CameraX(float x) const { return Map(x, region.width, size.width, region.x); }
  [[nodiscard]] float CameraY(float y) const {
    return Map(y, region.height, size.height, region.y);
  }

 private:
  static float Map(float value, int32_t to, int32_t from, int32_t offset) {
    return value * static_cast<float>(to) / static_cast<float>(from) + static_cast<float>(offset);
  }
};

}  // namespace qm::detect
