// Least-squares curves on the ground, restrained towards the curve of the road.
#pragma once

#include <optional>

#include "src/lane/road_state.h"

namespace qm::lane {

/// Pulls each coefficient towards `prior`; zero weights give plain least squares.
struct Restraint {
  LaneCurve prior{};
  LaneCurve weight{};
};

/// The cubic through the first 100 points (mm); none with fewer than 6, or degenerate ones.
[[nodiscard]] std::optional<LaneCurve> QmNewRestrictCalculateCurve3Parameter(
    const PointList& points, const Restraint& restraint);

/// The same as a quadratic, from 4 points on.
[[nodiscard]] std::optional<Polynomial<3>> QmNewRestrictCalculateCurveParameter(
    const PointList& points, const Restraint& restraint);

/// The quadratic through 4 or more points in any unit, which is also the restraint's.
[[nodiscard]] std::optional<Polynomial<3>> QmFitRestrictCalculateCurveParameter(
    const _QM_FLOAT_POINT* points, int count, const Restraint& restraint);

/// Fits the group's `dCoef`. Too short a group takes the curve of the line it continues, if any.
void QmCircularPointMethord(const Frame& frame, const RoadState& road, bool arc_fitted,
                            PointGroup& group);
inline constexpr auto& QmLSFitGroup = QmCircularPointMethord;

}  // namespace qm::lane
