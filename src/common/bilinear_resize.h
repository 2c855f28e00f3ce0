// Fixed-point bilinear scaling on the CPU, for windows too small for the 2-D engine. Re-entrant.
// Sources must be at least two samples wide and high. Strides count bytes.
#pragma once

#include <cstdint>

namespace qm {

void resize_bilinear_c1_tsr(const uint8_t* src, int src_width, int src_height, int src_stride,
                            uint8_t* dst, int width, int height, int stride);

/// Two interleaved channels; widths count pairs.
void resize_bilinear_c2_tsr(const uint8_t* src, int src_width, int src_height, int src_stride,
                            uint8_t* dst, int width, int height, int stride);

/// Scales the even-aligned window (x, y, width, height) of an NV12 image into a whole NV12 image.
void resize_tsr_bilinear_yuv420sp(const uint8_t* src, int x, int y, int width, int height,
                                  int src_height, int src_stride, uint8_t* dst, int dst_width,
                                  int dst_height, int dst_stride);

}  // namespace qm
