// What the forward-camera object measures for the host to draw, in pixels of the camera frame.
#pragma once

#include <cstdint>

namespace zq::rpc {

/// Lane lines, each as a chain of straight segments.
struct LdwInfo {
  static constexpr int kMaxLanes = 4;
  static constexpr int kMaxSegments = 50;

  struct Lane {
    int32_t start_x[kMaxSegments];
    int32_t start_y[kMaxSegments];
    int32_t end_x[kMaxSegments];
    int32_t end_y[kMaxSegments];
    int32_t value;  ///< Reaches the host as `LaneInfo.startNum`.
    int32_t segment_count;
  };

  Lane lanes[kMaxLanes];
  int32_t last_lane;  ///< Index of the last valid lane; -1 when there is none.
};
static_assert(sizeof(LdwInfo) == 3236);

/// Boxes of the forward targets.
struct tagFcwInfo {
  static constexpr int kMaxTargets = 10;

  int32_t x[kMaxTargets];  ///< Left edge.
  int32_t y[kMaxTargets];  ///< Top edge.
  int32_t width[kMaxTargets];
  int32_t height[kMaxTargets];
  int32_t count;
};
static_assert(sizeof(tagFcwInfo) == 164);

/// The copies that travel to the host-API thread.
using AsiLdwInfo = LdwInfo;
using tagAsiFcwInfo = tagFcwInfo;

}  // namespace zq::rpc
