#pragma once

#include <array>
#include <cstdint>

/// The grey-image routines of the camera-cover check. Images have no row padding.
namespace qm::detect {

using Histogram = std::array<int32_t, 256>;

/// Adds the `width` x `height` pixels at `src` to `hist`.
void GetHistLocal(const uint8_t* src, Histogram& hist, int stride, int width, int height);

/// The first grey value at which the running count exceeds half of `total`.
int GetMedianGry(const Histogram& hist, int total);

/// Approximate 5 x 5 median: along a row the value follows the window lazily, and mostly rests on
/// the 12th smallest pixel. A result lies at its window's top-left corner, so the last four rows
/// and columns are 0.
void GetMedianFilter(const uint8_t* src, int width, int height, uint8_t* dst);

/// Absolute difference to the pixel two rows below. The last two rows are not written.
void Daxfilter2D_dy(const uint8_t* src, int width, int height, uint8_t* dst);

}  // namespace qm::detect
