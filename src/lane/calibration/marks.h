// The vanishing point from four marks that an installer has set on two lane lines.
// All in source pixels.
#pragma once

#include <optional>

#include "src/common/geometry_types.h"

namespace qm::lane {

inline constexpr int kMarkCount = 4;

/// Sorts the marks by x, so that the first two lie on the left line. Equals keep their order.
void SwapQuadrilateral(_QM_POINT* marks);

struct MarkLines {
  _QM_POINT left_bottom;  ///< Where the lines leave the frame.
  _QM_POINT right_bottom;
  _QM_POINT vanishing;
};

/// None when the sorted marks do not give two lines that cross each other and the bottom row.
[[nodiscard]] std::optional<MarkLines> CalcVanishPoint(const _QM_POINT* marks);

}  // namespace qm::lane
