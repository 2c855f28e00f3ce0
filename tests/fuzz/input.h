#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace fuzz {

using Bytes = std::vector<uint8_t>;

/// Hands out a fuzzer's bytes from the front. Past the end every number is 0, so any input means
/// something. Little-endian on every machine: one corpus serves all presets.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : next_(data), end_(data + size) {}

  [[nodiscard]] bool empty() const { return next_ == end_; }

  uint8_t U8() { return empty() ? 0 : *next_++; }
  int8_t I8() { return static_cast<int8_t>(U8()); }
  uint16_t U16();

  template <typename Item, size_t kCount>
  const Item& OneOf(const Item (&items)[kCount]) {
    return items[U8() % kCount];
  }

  /// A power of two of either sign, 0, the type's limits, its infinities or NaN.
  template <typename Real>
  Real EdgeReal() {
    using Limits = std::numeric_limits<Real>;
    const Real power = std::ldexp(Real{1}, I8());
    const Real edges[] = {power,
                          -power,
                          0,
                          Limits::max(),
                          Limits::lowest(),
                          Limits::denorm_min(),
                          Limits::infinity(),
                          -Limits::infinity(),
                          Limits::quiet_NaN()};
    return OneOf(edges);
  }

  /// Fewer when the input ends first.
  Bytes Take(size_t count);
  /// A 16-bit length, and that many bytes.
  Bytes Blob() { return Take(U16()); }
  Bytes Rest() { return Take(SIZE_MAX); }

  /// `record` after a counted list of changes: bytes, numbers at the ends of their ranges, another
  /// length. Starting from a sound record gets past the checks that refuse random bytes.
  Bytes Patched(Bytes record);

 private:
  const uint8_t* next_;
  const uint8_t* end_;
};

}  // namespace fuzz
