#pragma once

#include <cstdint>

#include "src/common/detect_data.h"

namespace qm::pipeline {

/// Tells from the curbs on both sides how many lanes the road has, and whether the vehicle is in
/// the leftmost or the rightmost. Forward worker only; reads the live settings.
class LanePositionEstimator {
 public:
  enum Position : int32_t { kUnknown = 0, kLeftmost = 1, kRightmost = 2 };

  /// Writes `nLanePosition` and `nLaneCount` from the frame's lanes, its tracked objects and the
  /// 256 x 128 curb plane, which may be null.
  void QmDistanceWarn(const uint8_t* curb_plane, out_info* frame);

 private:
  Position Decide(const uint8_t* curb_plane, out_info* frame) const;
  Position Confirm(Position decision);

  float m_fLaneWidth = -1;  // mm; the last one measured.
  Position last_decision_ = kUnknown;
  int repeats_ = 0;
};

/// The road beside one of the vehicle's flanks, as one frame shows it.
struct LaneSide {
  float room_mm;           ///< From the flank to the curb.
  float line_clearance_m;  ///< From the flank to the lane line, negative once over it.
  bool has_traffic;        ///< A vehicle was seen at the image's border on this side.

  /// The line is measured and the flank is inside it.
  [[nodiscard]] bool IsInsideLine() const;
  /// The line is measured and the flank is over it.
  [[nodiscard]] bool IsOverLine() const;
};

/// One frame's reading of the lane the vehicle is in, on a road of `lanes` lanes.
[[nodiscard]] LanePositionEstimator::Position ChooseLane(const LaneSide& left,
                                                         const LaneSide& right, int lanes,
                                                         float lane_width_mm);

}  // namespace qm::pipeline
