// Conversions between number types that saturate instead of overflowing. C++ only.

#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

namespace qm {

/// Truncates toward zero like a cast, but a value out of range gives the nearest limit and NaN
/// gives 0. A plain cast is undefined there, and differs between ARM and x86.
template <typename Int = int32_t, typename Float>
constexpr Int SaturateCast(Float value) {
  static_assert(std::is_integral_v<Int> && std::is_floating_point_v<Float>);
  using Limits = std::numeric_limits<Int>;
  if (value >= static_cast<Float>(Limits::max())) return Limits::max();
  if (value > static_cast<Float>(Limits::min())) return static_cast<Int>(value);
  return value <= static_cast<Float>(Limits::min()) ? Limits::min() : Int{0};
}

}  // namespace qm
