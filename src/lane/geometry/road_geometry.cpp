/*
 * Chooses, for each conversion between image, road and vehicle, the model that holds in this
 * frame. `g_nArcCircleSuccessFlag` is asked first: without a fit the original vanishing-point
 * mapping serves, and vehicle and road axes coincide. With one, `g_FitArcMethord` decides between
 * the IMU tracker and the other models. Nothing is fitted here, so their results must already
 * stand in the `RoadGeometry`.
 */
#include "src/lane/geometry/road_geometry.h"

#include "src/common/numeric_cast.h"

namespace qm::lane {
namespace {

std::optional<_QM_POINT> QmArcImgPt2WPt(const ArcFit& fit, _QM_POINT pixel) {
  return fit.view.ToRoadMm(pixel);
}
constexpr auto& DaxArcGetImgtoWorldPt = QmArcImgPt2WPt;

std::optional<_QM_POINT> DaxArcGetImgtoWorldImu(const LaneTracker& tracker, _QM_POINT pixel) {
  return tracker.view.ToRoadMm(pixel);
}

_QM_POINT QmArcWPt2ImgPt(const ArcFit& fit, _QM_POINT world) {
  return fit.view.ToSourcePixel(world);
}

_QM_POINT DaxArcGetWorldtoImgImu(const LaneTracker& tracker, _QM_POINT world) {
  return tracker.view.ToSourcePixel(world);
}

_QM_POINT Rotate(const Mat3& rotation, _QM_POINT point) {
  const Vec3 turned = rotation * Vec3(point.x, point.y, 1);
  return {SaturateCast(turned[0]), SaturateCast(turned[1])};
}

}  // namespace

std::optional<Arc> FittedArc(const RoadGeometry& geometry, int slot) {
  if (!geometry.g_nArcCircleSuccessFlag) return std::nullopt;
  if (geometry.g_FitArcMethord != FitMethod::kImu) {
    const DaxArcFitParam& fit = qmGetArcFitParam(geometry.gDaxArcFitWork);
    return Arc{fit.curvature, fit.offsets[slot]};
  }
  // A rejected group has offset 0 in the result, which would pass for a line through the camera
  // without this test. Both lists are indexed by group, not by accepted lane.
  if (QmGetRealCircleLane(geometry.tracker)[slot]) return std::nullopt;
  const _LaneTrackResult track = qmLaneTrackingResult(geometry.tracker);
  return Arc{track.curvature, track.group_offsets[slot]};
}

std::optional<_QM_POINT> DaxGetImgtoWorldPtFromVanishPoint(const RoadGeometry& geometry,
                                                           _QM_POINT pixel) {
  if (!geometry.g_nArcCircleSuccessFlag) return QmGetOriginalImgPt2WPt(geometry.gDaxVpWork, pixel);
  if (geometry.g_FitArcMethord == FitMethod::kImu) {
    return DaxArcGetImgtoWorldImu(geometry.tracker, pixel);
  }
  return geometry.g_FitArcMethord == FitMethod::kArc
             ? DaxArcGetImgtoWorldPt(geometry.gDaxArcFitWork, pixel)
             : QmImgPt2WPt(geometry.gDaxVpWork, pixel);
}

_QM_POINT DaxArcGetWorldtoImgPt(const RoadGeometry& geometry, _QM_POINT world) {
  if (!geometry.g_nArcCircleSuccessFlag) return QmGetOriginalWPt2ImgPt(geometry.gDaxVpWork, world);
  return geometry.g_FitArcMethord == FitMethod::kImu
             ? DaxArcGetWorldtoImgImu(geometry.tracker, world)
             : QmArcWPt2ImgPt(geometry.gDaxArcFitWork, world);
}

_QM_POINT WorkingPixelOf(const RoadGeometry& geometry, _QM_POINT world) {
  const _QM_POINT source = DaxArcGetWorldtoImgPt(geometry, world);
  // Dividing undoes the scaling of `SourcePixel`, so the result can go back into
  // `DaxGetImgtoWorldPtFromVanishPoint`, which takes working pixels.
  return {source.x / kSourceScale, source.y / kSourceScale};
}

_QM_POINT QmArcWPt2CarWdPt(const RoadGeometry& geometry, _QM_POINT world) {
  if (!geometry.g_nArcCircleSuccessFlag) return world;
  return Rotate(geometry.g_FitArcMethord == FitMethod::kImu
                    ? getImuCarRotation(geometry.tracker)
                    : DaxGetCarLaneRtMatrix(geometry.gDaxArcFitWork),
                world);
}

// With the tracker, both directions come from one `DaxUpDateCarRotation` call, so this undoes
// `QmArcWPt2CarWdPt` up to rounding while method and fit stay the same.
_QM_POINT QmArcCarWdPt2WdPt(const RoadGeometry& geometry, _QM_POINT car) {
  // Without a fit the image is that of a level camera on the vehicle, and an earlier fit's heading
  // would turn the point away from where that camera sees it.
  if (!geometry.g_nArcCircleSuccessFlag) return car;
  return Rotate(geometry.g_FitArcMethord == FitMethod::kImu
                    ? getImuCarRotation2world(geometry.tracker)
                    : geometry.gDaxArcFitWork.car_rotation.g_fCarRotation2World,
                car);
}

}  // namespace qm::lane
