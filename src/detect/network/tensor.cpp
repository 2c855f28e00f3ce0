#include "src/detect/network/tensor.h"

#include <algorithm>
#include <cmath>

#include "src/common/print.h"

namespace qm::detect {
namespace {

/// The number of values in the layer; 0 when its description does not add up.
size_t CheckedCount(const _VENDOR_AI_BUF& layer) {
  const uint64_t value_bytes = layer.fmt == VENDOR_AI_FMT_INT16 ? sizeof(int16_t) : sizeof(int8_t);
  const uint64_t capacity = layer.size / value_bytes;
  const uint64_t plane = uint64_t{layer.width} * layer.height;
  const bool sound = layer.va != nullptr && std::isfinite(layer.scale) && plane <= capacity &&
                     plane * layer.channel <= capacity;
  return sound ? static_cast<size_t>(plane * layer.channel) : 0;
}

}  // namespace

Tensor TensorBuffer::Convert(const _VENDOR_AI_BUF& layer) {
  const size_t count = CheckedCount(layer);
  if (count == 0) return {};
  if (values_.size() < count) values_.resize(count);

  hd_common_mem_flush_cache(layer.va, layer.size);
  if (vendor_ai_cpu_util_fixed2float(layer.va, layer.fmt, values_.data(),
                                     static_cast<uint32_t>(count), layer.scale) != HD_OK) {
    QM_PRINT("vendor_ai_cpu_util_fixed2float error \n");
    return {};
  }
  return {values_.data(), static_cast<int32_t>(layer.width), static_cast<int32_t>(layer.height),
          static_cast<int32_t>(layer.channel)};
}

void ThresholdMask(const float* values, size_t count, uint8_t* mask) {
  std::transform(values, values + count, mask, [](float value) { return value > -1.0f; });
}

void Softmax(const float* values, size_t count, float* probabilities) {
  const float largest = *std::max_element(values, values + count);
  float sum = 0.0f;  // At least 1, from the largest value.
  for (size_t i = 0; i < count; ++i) {
    probabilities[i] = std::exp(values[i] - largest);
    sum += probabilities[i];
  }
  for (size_t i = 0; i < count; ++i) probabilities[i] /= sum;
}

}  // namespace qm::detect
