// The arcs on which the vehicle's corners will move, drawn over the bird view.
#pragma once

#include <cstdint>

#include "adas/layer_calibration.h"

namespace qm::pipeline {

/// In pixels.
struct BirdViewGeometry {
  int32_t width, height;
  _QM_RECT car;
  int32_t g_nFusionOutWidth,
      g_nFusionOutHeight;  ///< of the first frame that the host had the view scaled into
};

/// Mode 0 is forward and left, 1 forward and right, 2 backward and left, 3 backward and right.
/// Lines are in the host's output frame. Any other mode, or a straight course, gives no points.
void TraceWheelPaths(const BirdViewGeometry& view, int mode, float steering_deg,
                     _QmAuxiliaryLines* out);

}  // namespace qm::pipeline
