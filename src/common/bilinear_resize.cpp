#include "src/common/bilinear_resize.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm {
namespace {

constexpr float kUnitWeight = 2048;

// The two neighbouring source samples that one output sample is mixed from.
struct Tap {
  int first;
  int first_weight;
  int second_weight;
};

int Weight(float share) { return std::max(1, static_cast<int>(std::lround(share * kUnitWeight))); }

Tap TapFor(int index, int src_size, int dst_size) {
  const auto centre = static_cast<float>((index + 0.5) * src_size / dst_size - 0.5);
  const float position = std::clamp(centre, 0.0f, static_cast<float>(src_size - 1));
  const int first = std::min(static_cast<int>(position), src_size - 2);
  const float fraction = position - static_cast<float>(first);
  return {first, Weight(1 - fraction), Weight(fraction)};
}

// Two 11-bit weights make 22 fractional bits; they are shed as 4, 16 and 2 to stay within 32 bits.
template <int kChannels>
uint8_t Mix(const uint8_t* top_left, int stride, const Tap& column, const Tap& row) {
  const auto across = [&column](const uint8_t* left) {
    return (left[0] * column.first_weight + left[kChannels] * column.second_weight) >> 4;
  };
  const int upper = (row.first_weight * across(top_left)) >> 16;
  const int lower = (row.second_weight * across(top_left + stride)) >> 16;
  return static_cast<uint8_t>((upper + lower + 2) >> 2);
}

// Works in vertical strips, so that the column taps fit on the stack whatever the width.
template <int kChannels>
void Resize(const uint8_t* src, int src_width, int src_height, int src_stride, uint8_t* dst,
            int width, int height, int stride) {
  constexpr int kStripWidth = 64;
  std::array<Tap, kStripWidth> columns;
  for (int left = 0; left < width; left += kStripWidth) {
    const int count = std::min(kStripWidth, width - left);
    for (int i = 0; i < count; ++i) columns[i] = TapFor(left + i, src_width, width);

    for (int y = 0; y < height; ++y) {
      const Tap row = TapFor(y, src_height, height);
      const uint8_t* in = src + row.first * src_stride;
      uint8_t* out = dst + y * stride + left * kChannels;
      for (int i = 0; i < count; ++i) {
        for (int c = 0; c < kChannels; ++c) {
          *out++ =
              Mix<kChannels>(in + columns[i].first * kChannels + c, src_stride, columns[i], row);
        }
      }
    }
  }
}

}  // namespace

void resize_bilinear_c1_tsr(const uint8_t* src, int src_width, int src_height, int src_stride,
                            uint8_t* dst, int width, int height, int stride) {
  Resize<1>(src, src_width, src_height, src_stride, dst, width, height, stride);
}

void resize_bilinear_c2_tsr(const uint8_t* src, int src_width, int src_height, int src_stride,
                            uint8_t* dst, int width, int height, int stride) {
  Resize<2>(src, src_width, src_height, src_stride, dst, width, height, stride);
}

void resize_tsr_bilinear_yuv420sp(const uint8_t* src, int x, int y, int width, int height,
                                  int src_height, int src_stride, uint8_t* dst, int dst_width,
                                  int dst_height, int dst_stride) {
  resize_bilinear_c1_tsr(src + y * src_stride + x, width, height, src_stride, dst, dst_width,
                         dst_height, dst_stride);
  resize_bilinear_c2_tsr(src + (src_height + y / 2) * src_stride + x, width / 2, height / 2,
                         src_stride, dst + dst_height * dst_stride, dst_width / 2, dst_height / 2,
                         dst_stride);
}

}  // namespace qm
