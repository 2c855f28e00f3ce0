#pragma once

#include <algorithm>

#include "src/common/geometry_types.h"

/// Boxes in the 640 x 360 working image: x grows to the right, y downwards.
namespace qm::forward {

using Box = _QM_FLOAT_RECT;

constexpr float Right(const Box& box) { return box.x + box.width; }
constexpr float Bottom(const Box& box) { return box.y + box.height; }
constexpr float CenterX(const Box& box) { return box.x + 0.5f * box.width; }
constexpr float CenterY(const Box& box) { return box.y + 0.5f * box.height; }
constexpr float Area(const Box& box) { return box.width * box.height; }

/// True when `column` lies strictly between the box's sides.
constexpr bool Spans(const Box& box, float column) { return box.x < column && column < Right(box); }

/// Inclusive at both ends; false for NaN.
constexpr bool Within(float value, float low, float high) { return value >= low && value <= high; }

/// Unlike `std::clamp` this allows `low` above `high`; `high` then wins.
constexpr float Limit(float value, float low, float high) {
  return std::min(std::max(value, low), high);
}

/// The larger of two sizes over the smaller.
constexpr float SizeRatio(float a, float b) { return a > b ? a / b : b / a; }

struct BoxSize {
  float width;
  float height;
};

constexpr BoxSize SizeOf(const Box& box) { return {box.width, box.height}; }

}  // namespace qm::forward
