// The Kalman filters that smooth a line's curve from update to update.
#pragma once

#include <array>

#include "src/lane/lane_curve.h"
#include "src/numeric/kalman.h"

namespace qm::lane {

/// Follows a value alone.
using QmSecondKalmanState = QmKalmanState;
inline constexpr auto& QmKalmanInit = qmKalmanInit;
inline constexpr auto& QmKalmanFilter = qmKalmanFilter;

/// Follows a value and its change per analysed frame's step.
using QmSecondKalman2DState = QmKalman2DState;
inline constexpr auto& QmKalman2DInit = qmKalman2DInit;
inline constexpr auto& QmKalman2DFilter = qmKalman2DFilter;
inline constexpr auto& QmKalman2DFilterOverSteps = qmKalman2DFilterOverSteps;

/// One filter per coefficient of a `LaneCurve`.
using CurveFilters = std::array<QmSecondKalman2DState, 4>;

[[nodiscard]] inline LaneCurve FilteredCurve(const CurveFilters& filters) {
  return {filters[0].x[0], filters[1].x[0], filters[2].x[0], filters[3].x[0]};
}

}  // namespace qm::lane
