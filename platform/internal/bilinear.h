#pragma once

#include <cstdint>

namespace zq::platform {

/// A window of an 8-bit plane. The width counts pixels, the stride bytes.
struct Plane {
  uint8_t* data;
  int width, height, stride;
};

/// Scales all of `source` to all of `target`, pixel centres aligned and edges repeated. A pixel
/// is one byte, or two for interleaved chroma.
void ScaleBilinear(const Plane& source, const Plane& target, int bytes_per_pixel);

}  // namespace zq::platform
