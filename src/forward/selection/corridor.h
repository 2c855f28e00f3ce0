#pragma once

#include "src/forward/core/frame.h"

/// The strip of road that the own vehicle is about to sweep.
namespace qm::forward {

/// Lateral limits at one distance, in metres from the camera's axis. Beyond the reach of a tight
/// turn they are NaN, so that nothing lies inside or beside them.
struct Corridor {
  float left;
  float right;

  [[nodiscard]] bool Contains(float lateral_m, float margin_m = 0) const {
    return left - margin_m < lateral_m && lateral_m < right + margin_m;
  }
};

/// The corridor in which the main target is sought: straight until a yaw rate has been seen.
Corridor qm_GetBetweenWheels(const Frame& frame, float distance_m);

/// A somewhat wider one, always bent by the yaw rate, that stands in for missing lane lines.
Corridor _qm_get_edges_by_yawrate(const Frame& frame, float distance_m);

}  // namespace qm::forward
