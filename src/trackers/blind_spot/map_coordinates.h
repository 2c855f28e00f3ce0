// Between working pixels and the cells of the segmentation maps. Results are truncated.
#pragma once

#include "adas/blind_spot_types.h"
#include "src/common/numeric_cast.h"

namespace qm::trackers {

/// Truncates to 16 bits' range, so that sums and products of coordinates cannot overflow.
template <typename Float>
int32_t ToCoordinate(Float value) {
  return SaturateCast<int16_t>(value);
}

inline int32_t ToCell(float pixel, int32_t offset, float scale) {
  return ToCoordinate((pixel - static_cast<float>(offset) * 0.5f) * scale * 0.5f);
}

inline int32_t ToPixel(int32_t cell, int32_t offset, float scale) {
  return ToCoordinate(2.0f * static_cast<float>(cell) / scale + static_cast<float>(offset) * 0.5f);
}

inline int32_t QmRtToSegmentCoordXSecond(const _BSDConfig& map, float x) {
  return ToCell(x, map.nOffsetX, map.fScaleX);
}

inline int32_t QmRtToSegmentCoordYSecond(const _BSDConfig& map, float y) {
  return ToCell(y, map.nOffsetY, map.fScaleY);
}

inline int32_t QmSegmentToRtCoordXSecond(const _BSDConfig& map, int32_t column) {
  return ToPixel(column, map.nOffsetX, map.fScaleX);
}

inline int32_t QmSegmentToRtCoordYSecond(const _BSDConfig& map, int32_t row) {
  return ToPixel(row, map.nOffsetY, map.fScaleY);
}

}  // namespace qm::trackers
