// Composes the bilinear NV12 bird view from four 1280 x 720 frames. Re-entrant.
#pragma once

#include <cstdint>

#include "src/surround/bilinear_table.h"

namespace qm::surround::bilinear360 {

struct YuvSample {
  int y, u, v;
};

/// Interpolated luma, and the chroma of the block that holds the record's pixel.
[[nodiscard]] YuvSample qmYuvBilinearRemap_ucbufxfy_op_nv12_intUV(const BlendRecord& at,
                                                                  const uint8_t* frame);

/// Leaves the vehicle's rectangle alone. A table that was never built writes nothing.
void run_4_view_Lut_weight_simple(uint8_t* out, const _BirdPixelBaseYuvBin& table,
                                  const BandFrames& frames);

}  // namespace qm::surround::bilinear360
