/*
 * Turns the frame's point slots into a road fit. Each run sets the fit method, clears the previous
 * outcome, selects slots and computes the vanishing point; it then either runs the tracker on the
 * latest IMU motion or fits arcs whose curvature is restrained by the road's recent shape. The
 * outcome is left in the geometry and the fit state, and slots that became arcs are emptied at
 * their source. The IMU's mounting is configured separately.
 */
#include "src/lane/groups/road_fit.h"

#include <cmath>

#include "adas/imu.h"
#include "src/lane/groups/slot_selection.h"

namespace qm::lane {
namespace {

FitMethod QmGetFitMethord(const Frame& frame) {
  return frame.imu ? FitMethod::kImu : FitMethod::kArc;
}

void UpdateShortLaneFlag(const RoadState& road, RoadFit& fit) {
  constexpr int kMatureAge = 11;
  if (road.has_pair() && road.left().nAge >= kMatureAge && road.right().nAge >= kMatureAge) {
    fit.g_nShortLaneFlag = true;
  }
}

// The straighter the road was, the harder it is held straight. Solid lines overcome that when a
// bend begins; two dashed ones may show too little of it, and it is then read as a heading.
void SetCurvatureWeights(const RoadState& road, bool short_lane, ArcFit& arc_fit) {
  constexpr int kFewestPairFrames = 15;
  constexpr float kLeastSmoothWeight = 50;
  constexpr float kCurvatureFloor = 1e-4f;
  // Both weights stay zero until the pair count reaches 15.
  if (road.nPairFrames < kFewestPairFrames) return qmSetArcFitParam(0, 0, arc_fit);

  // The floor keeps the divisions below finite on a straight road. With a held curvature of 0 the
  // weights are 100 / 0.0001 + 50 = 1000050 and 1500000; with the short-lane flag they are 150 and
  // 150.
  const float bend = std::abs(HeldCurvature(arc_fit)) + kCurvatureFloor;
  const float smooth = short_lane ? 0.01f : 100.0f;
  const float radius = short_lane ? 0.015f : 150.0f;
  qmSetArcFitParam(smooth / bend + kLeastSmoothWeight, radius / bend, arc_fit);
}

bool FitArcs(const RoadState& road, const RoadFit& fit, RoadGeometry& geometry) {
  ArcFit& arc_fit = geometry.gDaxArcFitWork;
  SetCurvatureWeights(road, fit.g_nShortLaneFlag, arc_fit);
  const FitResult result =
      QmGetRadiusAndIntercep(geometry.g_CameraParams, fit.g_TureVanishPointArray, arc_fit);
  // The camera rotation is updated whether or not the fit proves usable.
  DaxUpDateCameraRotation(arc_fit);
  return IsUsable(result);
}

bool TrackArcs(const Frame& frame, RoadFit& fit, RoadGeometry& geometry) {
  constexpr _LaneTrackingHyperParams kWeights{2000, 1, 20, 20, 0.01, 0};
  constexpr double kLargestRollRad = 0.136;

  LaneTracker& tracker = geometry.tracker;
  qmLaneTrackingConfig(kWeights, tracker);
  const bool tracked =
      qmLaneTrackingProcess(fit.g_TureVanishPointArray, LatestImuMotion(), frame.time_ms,
                            geometry.g_CameraParams.heading_rad, tracker) == TrackStep::kDone;
  // The flag turns false only when tracking succeeded with a roll beyond 0.136 rad, about 7.8
  // degrees. A frame that was not tracked leaves it true.
  fit.g_nConfidenceLane =
      !tracked || std::abs(qmLaneTrackingResult(tracker).rotation[2]) <= kLargestRollRad;
  return tracked;
}

}  // namespace

int QmGetRadiusAndIntercepFromSourceImage(const Frame& frame, const RoadState& road,
                                          PlanePoints& points, RoadGeometry& geometry,
                                          RoadFit& fit) {
  QmSetFitMethord(QmGetFitMethord(frame), geometry);
  // Cleared ahead of the early return, so that a frame without a fit does not report the success
  // of the one before.
  geometry.g_nArcCircleSuccessFlag = false;
  geometry.gDaxVpWork.g_CorrectVanishPoint = {0, 0};
  UpdateShortLaneFlag(road, fit);

  SelectedSlots& selected = fit.g_TureVanishPointArray;
  SelectSlots(frame, road, points, selected);
  // Without the IMU the fit needs slots from different directions. With it the tracker runs
  // whatever was selected, even nothing.
  if (!frame.imu && !SpanTheRoad(selected)) return 0;

  geometry.gDaxVpWork.g_CorrectVanishPoint = DaxCalVpPoint(geometry.gDaxVpWork, selected);
  geometry.g_nArcCircleSuccessFlag =
      frame.imu ? TrackArcs(frame, fit, geometry) : FitArcs(road, fit, geometry);
  for (int i = 0; i < selected.size(); ++i) {
    // Arcs are numbered by place in the selection, while curb and source_slot lead back to the
    // array the slot came from.
    if (FittedArc(geometry, i)) points.of(selected[i].curb)[selected[i].source_slot].points.clear();
  }
  return selected.size();
}

void QmConfigImuStatus(RoadGeometry& geometry) {
  // How the sensor sits in the forward camera's housing.
  const cv::Matx33f imu_to_camera(-0.9725739f, -0.0166149f, -0.2319999f,  //
                                  0.0115548f, -0.9996651f, 0.0231529f,    //
                                  -0.2323069f, 0.0198372f, 0.9724402f);
  const CameraParams& camera = geometry.g_CameraParams;
  qmLaneTrackingInit({camera.matrix, static_cast<float>(camera.height_m), imu_to_camera},
                     geometry.tracker);
  // The tracker and the IMU state get the same rotation, so both work in the same camera axes. The
  // nine values are copied during the call, so the local matrix may go out of scope.
  QmSetRciParas(imu_to_camera.val);
}

}  // namespace qm::lane
