// How two cameras share a corner of the bird view.
//
// A junction line leaves each corner of the vehicle, and on it both cameras count half. Their
// shares change linearly across a strip along that line, which narrows to nothing at the vehicle.
#pragma once

#include "src/surround/view_grid.h"

namespace qm::surround {

/// A pixel relative to the vehicle's corner 0 (front-left), 1 (front-right), 2 (rear-left) or 3:
/// how far right of it, and how far ahead. Any other corner writes nothing.
void calculate_weight_coordinate(int column, int row, float out[2], const _QM_RECT& car,
                                 int corner);

/// The share, 0 to 1, of the front or the rear camera in a pixel of its band. The side camera has
/// the rest. `without_car` takes the vehicle for a point at the grid's first pixel.
[[nodiscard]] float calculate_4_view_weight_curve(Band band, int row, int column,
                                                  const Result_Size_Param_Struct& grid,
                                                  const ViewConfig& config,
                                                  bool without_car = false);

}  // namespace qm::surround
