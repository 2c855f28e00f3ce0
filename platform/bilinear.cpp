// Each output row first blends its two source rows, which vectorises, and then samples that one
// blended row, which does not: so the scalar work is done once per output pixel.

#include "platform/internal/bilinear.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace zq::platform {
namespace {

// Blended rows then fit 16 bits with a sign to spare, which is what SIMD multipliers take.
constexpr int kRowWeightBits = 7;
constexpr int kColumnWeightBits = 8;

/// The value at a position is (1 - w) x source[index] + w x source[index + 1].
struct Tap {
  int32_t index;
  int32_t weight;
};

Tap TapFor(int position, int source_size, int target_size, int weight_bits) {
  const double centre = (position + 0.5) * source_size / target_size - 0.5;
  const double at = std::clamp(centre, 0.0, source_size - 1.0);
  const int index = static_cast<int>(at);
  return {index, static_cast<int32_t>((at - index) * (1 << weight_bits) + 0.5)};
}

void BlendRows(const uint8_t* __restrict upper, const uint8_t* __restrict lower, int weight,
               int bytes, uint16_t* __restrict blended) {
  const auto lower_weight = static_cast<uint16_t>(weight);
  const auto upper_weight = static_cast<uint16_t>((1 << kRowWeightBits) - weight);
  for (int i = 0; i < bytes; ++i) {
    blended[i] = static_cast<uint16_t>(upper[i] * upper_weight + lower[i] * lower_weight);
  }
}

template <int kBytesPerPixel>
void SampleRow(const uint16_t* __restrict blended, const std::vector<Tap>& columns,
               uint8_t* __restrict out) {
  constexpr int kShift = kRowWeightBits + kColumnWeightBits;
  for (const Tap tap : columns) {
    const uint16_t* left = blended + tap.index * kBytesPerPixel;
    for (int c = 0; c < kBytesPerPixel; ++c) {
      const int32_t sum =
          (left[c] << kColumnWeightBits) + (left[c + kBytesPerPixel] - left[c]) * tap.weight;
      *out++ = static_cast<uint8_t>((sum + (1 << (kShift - 1))) >> kShift);
    }
  }
}

}  // namespace

void ScaleBilinear(const Plane& source, const Plane& target, int bytes_per_pixel) {
  const int row_bytes = source.width * bytes_per_pixel;
  if (source.width == target.width && source.height == target.height) {
    for (int y = 0; y < target.height; ++y) {
      std::memmove(target.data + y * target.stride, source.data + y * source.stride, row_bytes);
    }
    return;
  }

  thread_local std::vector<Tap> columns;
  thread_local std::vector<uint16_t> blended;
  columns.resize(target.width);
  for (int x = 0; x < target.width; ++x) {
    columns[x] = TapFor(x, source.width, target.width, kColumnWeightBits);
  }
  blended.resize(row_bytes + bytes_per_pixel);  // the last pixel's neighbour has weight 0

  for (int y = 0; y < target.height; ++y) {
    const Tap tap = TapFor(y, source.height, target.height, kRowWeightBits);
    const uint8_t* upper = source.data + tap.index * source.stride;
    const uint8_t* lower = tap.index + 1 < source.height ? upper + source.stride : upper;
    BlendRows(upper, lower, tap.weight, row_bytes, blended.data());
    (bytes_per_pixel == 1 ? SampleRow<1> : SampleRow<2>)(blended.data(), columns,
                                                         target.data + y * target.stride);
  }
}

}  // namespace zq::platform
