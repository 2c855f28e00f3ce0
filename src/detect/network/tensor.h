#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ai_engine.h"

namespace qm::detect {

/// The raw output layers of one network run, valid until its next run. Empty when it gave none.
struct LayerList {
  const _VENDOR_AI_BUF* layers = nullptr;
  size_t count = 0;

  [[nodiscard]] bool empty() const { return count == 0; }
  const _VENDOR_AI_BUF& operator[](size_t i) const { return layers[i]; }
};

/// A view of one layer as floats: channel by channel, row by row. The default is "no layer".
struct Tensor {
  const float* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 0;

  [[nodiscard]] bool empty() const { return data == nullptr; }
  [[nodiscard]] size_t plane_size() const { return static_cast<size_t>(width) * height; }
  [[nodiscard]] size_t size() const { return plane_size() * channels; }
  [[nodiscard]] const float* Row(int32_t channel, int32_t y) const {
    return data + channel * plane_size() + static_cast<size_t>(y) * width;
  }
  [[nodiscard]] float At(int32_t channel, int32_t x, int32_t y) const { return Row(channel, y)[x]; }
  [[nodiscard]] bool Covers(int32_t min_width, int32_t min_height, int32_t min_channels) const {
    return width >= min_width && height >= min_height && channels >= min_channels;
  }
};

/// Storage for one converted layer. It only ever grows, so a steady run allocates nothing.
class TensorBuffer {
 public:
  /// Converts the engine's fixed-point layer; the result is valid until the next call. Empty when
  /// the layer's bytes do not hold its shape, or when the engine cannot convert it.
  Tensor Convert(const _VENDOR_AI_BUF& layer);

  void Release() { values_ = std::vector<float>(); }

 private:
  std::vector<float> values_;
};

/// Nearly all rows of a layer are background; this branch-free test vectorises, and lets a search
/// skip them.
inline bool AnyAbove(const float* values, int32_t count, float threshold) {
  int32_t above = 0;
  for (int32_t i = 0; i < count; ++i) above |= values[i] > threshold ? -1 : 0;
  return above != 0;
}

/// Turns `count` segmentation values into bytes: 1 where the value exceeds -1, else 0.
void ThresholdMask(const float* values, size_t count, uint8_t* mask);

/// Turns `count` class values, at least one, into probabilities.
void Softmax(const float* values, size_t count, float* probabilities);

}  // namespace qm::detect
