// The camera models side by side, and the transforms that pick the one valid in this frame.
//
// Pixels go in as working pixels and come out as source pixels. Ground points are millimetres:
// "world" points along the road, "car" points along the vehicle.
#pragma once

#include <optional>

#include "src/lane/geometry/arc_fit.h"
#include "src/lane/geometry/lane_tracking.h"
#include "src/lane/geometry/vanishing_point.h"

namespace qm::lane {

enum class FitMethod { kVanishingPoint = 1, kArc = 2, kImu = 3 };

struct RoadGeometry {
  CameraParams g_CameraParams;
  VanishPointModel gDaxVpWork;
  ArcFit gDaxArcFitWork;
  LaneTracker tracker;

  FitMethod g_FitArcMethord = FitMethod::kArc;  ///< Of this frame.
  bool g_nArcCircleSuccessFlag = false;         ///< Until it is set, a level camera is assumed.
};

inline void QmSetFitMethord(FitMethod method, RoadGeometry& geometry) {
  geometry.g_FitArcMethord = method;
}

struct Arc {
  double curvature;  ///< 1/m, positive to the right.
  double offset_m;   ///< Where it passes the camera.
};

/// The arc that this frame's fit found for a selected slot, if it found one.
[[nodiscard]] std::optional<Arc> FittedArc(const RoadGeometry& geometry, int slot);

/// None for a pixel on or above the horizon.
[[nodiscard]] std::optional<_QM_POINT> DaxGetImgtoWorldPtFromVanishPoint(
    const RoadGeometry& geometry, _QM_POINT pixel);
[[nodiscard]] _QM_POINT DaxArcGetWorldtoImgPt(const RoadGeometry& geometry, _QM_POINT world);

/// `DaxArcGetWorldtoImgPt` in working pixels.
[[nodiscard]] _QM_POINT WorkingPixelOf(const RoadGeometry& geometry, _QM_POINT world);

/// Without a fit the vehicle is taken to head along the road, and both change nothing.
[[nodiscard]] _QM_POINT QmArcWPt2CarWdPt(const RoadGeometry& geometry, _QM_POINT world);
[[nodiscard]] _QM_POINT QmArcCarWdPt2WdPt(const RoadGeometry& geometry, _QM_POINT car);

}  // namespace qm::lane
