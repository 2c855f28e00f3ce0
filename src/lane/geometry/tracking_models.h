// The arc models of the IMU-aided lane tracking, and their callbacks for the minimiser, whose
// data is a `_LaneTracking`.
#pragma once

#include "src/lane/geometry/lane_tracking.h"

namespace qm::lane {

/// The first frame: curvature, pitch, yaw and the offsets, with a slight pull to a straight road.
[[nodiscard]] ArcModel InitialModel(const _LaneTracking& data);

/// Later frames: the height too, with priors on curvature, height, offsets and lane widths.
[[nodiscard]] ArcModel TrackingModel(const _LaneTracking& data);

/// As `TrackingModel`, but without offset priors and with unit weights on height and widths.
[[nodiscard]] ArcModel UnweightedModel(const _LaneTracking& data);

/// As `UnweightedModel`, but it fits all three angles and takes the tilt as their prior.
[[nodiscard]] ArcModel FullRotationModel(const _LaneTracking& data);

/// As `FullRotationModel`, with a curvature weight of 50 whatever the record's.
[[nodiscard]] ArcModel FixedCurvatureWeightModel(const _LaneTracking& data);

template <ArcModel (*MakeModel)(const _LaneTracking&)>
inline constexpr auto kResidualsOf = ModelResiduals<_LaneTracking, MakeModel>;
template <ArcModel (*MakeModel)(const _LaneTracking&)>
inline constexpr auto kJacobianOf = ModelJacobian<_LaneTracking, MakeModel>;

// The tracking's own callbacks. The other models reach a host through "adas/lane_geometry.h".
inline constexpr auto objectErrorFunction_init = kResidualsOf<InitialModel>;
inline constexpr auto objectErrorFunction_imu_gravity_double = kResidualsOf<TrackingModel>;

inline constexpr auto objectErrorFunctionComputeJacobianMatrix_init = kJacobianOf<InitialModel>;
inline constexpr auto objectErrorFunctionComputeJacobianMatrix_imu_gravity_double =
    kJacobianOf<TrackingModel>;

}  // namespace qm::lane
