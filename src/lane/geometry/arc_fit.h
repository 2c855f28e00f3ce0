// The road as concentric arcs, fitted afresh to each frame together with the camera's pitch and
// yaw. Used when there is no inertial data.
#pragma once

#include "src/lane/bounded_list.h"
#include "src/lane/geometry/arc_minimiser.h"
#include "src/lane/geometry/road_view.h"

namespace qm::lane {

struct DaxArcFitParam {
  float curvature = 0;  ///< 1/m, positive to the right.
  LaneOffsets offsets;  ///< Where each selected slot's line passes the camera, m.
};

/// What the last usable fit found, and what the next one starts from.
struct ArcFit {
  static constexpr float kDefaultWeight = 100;

  CameraParams camera;
  ImageLanes lanes;
  float weight_smooth = kDefaultWeight;  ///< Pulls the curvature to that of the last fit.
  float weight_radius = kDefaultWeight;  ///< Pulls it to zero.

  int fit_count = 0;  ///< Saturates once the weights apply.
  DaxArcFitParam result;
  /// The curvatures of the last usable fits, 1/m, oldest first.
  BoundedList<float, 3> recent_curvatures;
  Vec3 camera_rotation;  ///< Pitch, yaw, 0.
  CarRotation car_rotation;
  RoadView view;
  DaxRtMatrixInfo pose;
};

/// Readies the minimiser, for the IMU-aided tracking too, and forgets all earlier fits.
void DaxInitialRadiusAndIntercep(ArcFit& fit);

/// Sets the two weights for the next fit only.
void qmSetArcFitParam(float smooth_weight, float radius_weight, ArcFit& fit);

/// Fits one arc to each selected slot. A result that is not usable leaves the last one in place.
FitResult QmGetRadiusAndIntercep(const CameraParams& camera, const SelectedSlots& selected,
                                 ArcFit& fit);

/// Brings `view` and `pose` up to the fitted rotation.
void DaxUpDateCameraRotation(ArcFit& fit);

/// The curvature that the weights hold the next fit to, 1/m: the middle one of the last three
/// fits. Over long gaps a lone fit can find a tight bend in a straight road, from the dashes that
/// happen to be in view; held to, it would lead the lines astray for seconds.
[[nodiscard]] float HeldCurvature(const ArcFit& fit);

[[nodiscard]] inline const DaxArcFitParam& qmGetArcFitParam(const ArcFit& fit) {
  return fit.result;
}
[[nodiscard]] inline const DaxRtMatrixInfo& DaxGetArcFitRtMatrix(const ArcFit& fit) {
  return fit.pose;
}
[[nodiscard]] inline Mat3 QmGetSingleRotation(const ArcFit& fit) {
  return RotationOf(fit.camera_rotation);
}
[[nodiscard]] inline const Mat3& DaxGetCarLaneRtMatrix(const ArcFit& fit) {
  return fit.car_rotation.g_fCarRotation;
}

}  // namespace qm::lane
