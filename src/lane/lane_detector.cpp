/*
 * Runs lane tracking one forward frame at a time and hands out the result. A single
 * `DetectorState` holds what lasts between frames. The per-frame entry takes a `Frame` snapshot,
 * carries out a due reset, waits for the inertial start-up in IMU mode, then turns points into
 * groups, groups into tracked lines, and gives those types and scores. The output entry reads the
 * same road with a snapshot of its own. `qmSecondRoadInit` comes before the first frame, as it
 * sets the camera parameters the tracking works from.
 */
#include "src/lane/lane_detector.h"

#include <cmath>
#include <utility>

#include "adas/imu.h"
#include "src/common/forward_state.h"
#include "src/common/print.h"
#include "src/common/self_status.h"
#include "src/common/vehicle_signals.h"
#include "src/lane/detector_state.h"
#include "src/lane/groups/arc_groups.h"
#include "src/lane/groups/ground_groups.h"
#include "src/lane/groups/group_joining.h"
#include "src/lane/groups/line_continuation.h"
#include "src/lane/imu/imu_motion.h"
#include "src/lane/lines/line_score.h"
#include "src/lane/lines/line_tracking.h"
#include "src/lane/lines/line_type.h"
#include "src/lane/road_output.h"
#include "src/lane/road_state.h"

namespace qm::lane {
namespace {

// Made when the library is loaded, so that it outlives the worker, which is stopped only at exit.
DetectorState g_detector;

}  // namespace

// Copies the settings, so that a frame keeps to one set of them throughout. `curved` describes the
// road as it stands at the call: in `qmSecondRoadTrack` that is still the result of the frame
// before.
Frame CurrentFrame(const DetectorState& detector) {
  Frame frame;
  frame.settings = *qmGetSettings();
  frame.count = qmGetParas()->nFrameIndex;
  frame.time_ms = qmGetParas()->llTimeStamp;
  frame.step_s = TrackingStepS();
  frame.speed_kmh = detector.speed_kmh;
  frame.bottom_row_m = get_self_status()->fNearDist;
  frame.imu = QmGetImuFlag() == 1;
  frame.main_lane = detector.g_nMainLaneFlag == 1;
  frame.curved = QmGetArcCircularFlag(detector.g_SecondRoadInfo);
  return frame;
}

namespace {

// Also called per frame, because the host may switch IMU mode on while the channel runs.
void PrepareImuMode(DetectorState& detector) {
  // Once per start: `qmSecondRoadInit` clears the flag, and without this test each frame would
  // configure the IMU mode afresh.
  if (detector.imu_configured) return;
  QmConfigImuStatus(detector.geometry);
  detector.imu_configured = true;
}

// From the frame's points to fitted candidates for the lines.
void qmGroupLanePoint(const Frame& frame, DetectorState& detector) {
  RoadState& road = detector.g_SecondRoadInfo;
  RoadGeometry& geometry = detector.geometry;
  PlanePoints& points = detector.points;
  GroupTable& groups = detector.g_SecondtmpGroup;
  GroupTable& arcs = detector.g_CircularArctmpGroup;
  qmInitPtGroup(groups);
  qmInitPtGroup(arcs);

  QmConnectOptimizationPt(arcs, frame.settings.ptVanishing.y, points.g_VanishPointArray);
  arcs.nGroupCount =
      QmGetRadiusAndIntercepFromSourceImage(frame, road, points, geometry, detector.road_fit);
  QmCalArcPoint(geometry, detector.road_fit.g_TureVanishPointArray, arcs);

  qmUpdateLaneParas(frame, road);
  QmGenerateGroupFormSegPoint(points, groups);
  QmCalPointWorldDist(geometry, groups);
  QmCheckGroupValid(frame, groups);
  qmConnectBestGroup(road, groups);

  // Arcs and ground groups are built apart up to here. Now the arcs go into `groups`, the table
  // `TrackFrame` passes on, so the choice of groups for the lanes has to follow.
  QmConnectCirlularArcGroup(arcs, groups);
  QmAddRemainderCirlularArcGroup(arcs, groups);
  QmDeleteRepetitiveGroup(groups);

  qmSearchBestGropuToLane(frame, geometry.g_nArcCircleSuccessFlag, road, groups);
  QmAnalysisGroupReasonable(frame, road.earlier, groups);
}

void TrackFrame(const Frame& frame, const _DaxSegDataPointer& seg, DetectorState& detector) {
  RoadState& road = detector.g_SecondRoadInfo;
  detector.g_nFlagArcOrLine = frame.curved;
  if (detector.g_LaneImageProcessFlag == 0) {
    // With the flag at any value but 0 this is skipped: grouping then works on the points already
    // in `detector.points`, and the zebra flag keeps its last value.
    detector.g_nLineZebar = qmSegmentImgPoints(seg, frame, detector.plane_work, detector.points);
  }
  qmGroupLanePoint(frame, detector);

  const bool ordinary_lane =
      qmMulTrackLane(frame, detector.geometry, detector.g_SecondtmpGroup, road);
  // The tracked camera height scales the lane, so an odd width means that it has gone astray.
  if (frame.imu && !ordinary_lane) QmConfigImuStatus(detector.geometry);

  QmOutPutLaneHaveCurb(detector.g_SecondtmpGroup, road);
  QmAnalysisLaneType(frame, seg, road);
  const bool trusted_track =
      detector.geometry.g_nArcCircleSuccessFlag && detector.road_fit.g_nConfidenceLane;
  // The second argument is true only in IMU mode with at least one of the two flags unset; without
  // the IMU it is false whatever the fit gave.
  QmAnalysisLaneScore(frame, frame.imu && !trusted_track, road);
}

}  // namespace

DetectorState& Detector() { return g_detector; }

void qmSecondRoadInit() {
  DetectorState& detector = Detector();
  RestartTrackingSteps();
  QmReInitialVanishPt();
  // Reads the camera parameters that `QmReInitialVanishPt` has just set, so it cannot move above
  // that call.
  detector.geometry.gDaxVpWork = DaxInitialVanishPointParas(detector.geometry.g_CameraParams);
  DaxInitialRadiusAndIntercep(detector.geometry.gDaxArcFitWork);
  detector.g_nMainLaneFlag = 0;
  detector.imu_configured = false;
  detector.speed_kmh = 0;  // A start begins at standing.
  if (QmGetImuFlag() == 1) PrepareImuMode(detector);
}

void qmSecondRoadUninit() { QmSetImuFlag(0); }

// Only leaves a request, which the next `qmSecondRoadTrack` carries out before it groups points;
// several requests between two frames make one reset.
void QmForgetRoad() { Detector().road_reset_due = true; }

void qmSecondRoadTrack(_DaxSegDataPointer* seg) {
  DetectorState& detector = Detector();
  qmSetSegDataPointer(seg);
  // The worker's own record, kept for the entries that other threads call between frames.
  detector.speed_kmh = qmGetCanInfo()->fVelocity;
  const Frame frame = CurrentFrame(detector);
  // Comes before the early return below, so that the frame time is published even while the
  // start-up estimate is pending.
  SetImuFrameTime(frame.time_ms);
  if (std::exchange(detector.road_reset_due, false)) {
    qmSecondInitRoad(detector.g_SecondRoadInfo, detector.g_SecondtmpGroup);
    detector.g_CircularArctmpGroup.nGroupCount = 0;
    detector.geometry.g_nArcCircleSuccessFlag = false;
  }
  // Before the IMU is ready the lines stay as they are, which after a reset is none.
  if (frame.imu) {
    PrepareImuMode(detector);
    if (QmGetInitalSuccessFlag() != 1) {
      QM_PRINT("hi, the imu not inital success!\n");
      QM_PRINT("The vehicle must be stationary for 3 seconds before driving!!\n");
      return;
    }
  }
  TrackFrame(frame, *seg, detector);
}

void qmGetSecondLaneRoadInfo(__QM_ROAD_INFO* out) {
  DetectorState& detector = Detector();
  const Frame frame = CurrentFrame(detector);
  // Set only here, so `QmGetLaneSuccessFlag` tells of the road last handed out, not of one tracked
  // since.
  detector.g_LaneSuccessFlag = detector.g_SecondRoadInfo.has_pair();
  qmDaxGetRoadInfoOut(frame, detector.geometry, detector.g_SecondRoadInfo, *out);
  if (!frame.imu) QmGetUpdateRTMatrix(detector.geometry, out->rotation);
}

void QmReInitialVanishPt() {
  DetectorState& detector = Detector();
  const _QM_SETTINGS& settings = *qmGetSettings();
  detector.geometry.g_CameraParams =
      CameraOf(settings, QmGetImuFlag() == 1 || QmGetLKASYSFlag() == 1);
  QmInitialWheels(settings, detector.g_SecondRoadInfo);
  detector.learning.g_nCameraStatusNumbers = 0;
}

_QM_FLOAT_POINT QmGetVanishPoint2Tracking() { return DaxGetVanishPoint(); }

void QmSetLdwThresholdParas(float threshold) {
  // A threshold of 0.1 or less leaves the flag as it was; it does not switch it off.
  if (threshold > 0.1f) QmSetMainLaneFlag(1);
}

int QmChangeLane() {
  constexpr float kChangingBeyondPx = 55;
  const auto ahead = static_cast<float>(qmGetSettings()->ptVanishing.x);
  // With the configured point at x = 640, a tracked x of 700 is 60 px off and gives 1; 690 is 50
  // px off and gives 0, as does exactly 55.
  return std::abs(QmGetVanishPoint2Tracking().x - ahead) > kChangingBeyondPx;
}

// `CurrentFrame` compares with 1, so any other value counts as off.
void QmSetMainLaneFlag(int flag) { Detector().g_nMainLaneFlag = flag; }
int QmGetMainLaneFlag() { return Detector().g_nMainLaneFlag; }
_DaxSegDataPointer* qmGetSegDataPointer() { return Detector().g_SecondSegDataPointer; }
void qmSetSegDataPointer(_DaxSegDataPointer* seg) { Detector().g_SecondSegDataPointer = seg; }
void QmSetFlagImageProcessLane(int flag) { Detector().g_LaneImageProcessFlag = flag; }
int QmGetFlagImageProcessLane() { return Detector().g_LaneImageProcessFlag; }
int QmHaveLeftAndRightLane() { return qmGetSecondRoadInfo().has_pair(); }
int QmGetLaneSuccessFlag() { return Detector().g_LaneSuccessFlag; }
int QmGetArcOrLineFlag() { return Detector().g_nFlagArcOrLine; }
int QmGetZebraCrossFlag() { return Detector().g_nLineZebar; }

}  // namespace qm::lane
