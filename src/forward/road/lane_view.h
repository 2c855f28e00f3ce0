#pragma once

#include "src/common/road_info.h"
#include "src/forward/core/frame.h"

namespace qm::forward {

/// The frame's lane lines as objects are measured: in metres from the camera's axis. The road
/// record itself measures from the vehicle's centre line.
class LaneView {
 public:
  explicit LaneView(const Frame& frame)
      : road_(frame.ego.stRoad), centre_line_m_(frame.CentreLineM()) {}

  [[nodiscard]] bool Has(LaneSlot slot) const { return road_.line[slot].nLineId >= 0; }
  [[nodiscard]] bool HasAnyOwnLine() const { return Has(kMainLeft) || Has(kMainRight); }
  [[nodiscard]] bool HasBothOwnLines() const { return Has(kMainLeft) && Has(kMainRight); }

  /// Both lines of the own lane were seen out to beyond `distance_m`.
  [[nodiscard]] bool BothOwnLinesReach(float distance_m) const {
    return HasBothOwnLines() && road_.line[kMainLeft].fFarDist > distance_m &&
           road_.line[kMainRight].fFarDist > distance_m;
  }

  [[nodiscard]] bool IsCurb(LaneSlot slot) const { return road_.line[slot].nCurb != 0; }
  [[nodiscard]] float Curvature(LaneSlot slot) const { return road_.line[slot].fC2; }

  /// The line's lateral position at a distance, and that of its tangent at the vehicle.
  [[nodiscard]] float At(LaneSlot slot, float distance_m) const {
    return TangentAt(slot, distance_m) + Curvature(slot) * distance_m * distance_m;
  }
  [[nodiscard]] float TangentAt(LaneSlot slot, float distance_m) const {
    return road_.line[slot].fC0 + centre_line_m_ + road_.line[slot].fC1 * distance_m;
  }

  /// Where an image point lies against the line's own image points: 1 right of it, -1 left of it,
  /// 0 when the line has no usable pair of points near that row.
  [[nodiscard]] int qm_lane_src_pos(LaneSlot slot, _QM_FLOAT_POINT point) const;

 private:
  const __QM_ROAD_INFO& road_;
  float centre_line_m_;
};

}  // namespace qm::forward
