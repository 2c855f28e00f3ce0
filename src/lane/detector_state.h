// All that the lane detector keeps, for the files that hold its entry points. The stages take the
// parts they need as arguments.
#pragma once

#include <algorithm>
#include <atomic>

#include "src/common/forward_state.h"
#include "src/lane/camera_learning.h"
#include "src/lane/geometry/imu_arc_fit.h"
#include "src/lane/groups/road_fit.h"
#include "src/lane/points/plane_points.h"

namespace qm::lane {

struct DetectorState {
  // Carried from frame to frame.
  RoadState g_SecondRoadInfo;
  RoadGeometry geometry;
  RoadFit road_fit;
  CameraLearning learning;
  ImuArcFit imu_arc_fit;
  bool imu_configured = false;
  /// The next frame starts the road afresh: the first after load or after a channel start.
  bool road_reset_due = true;

  // Of the last frame.
  float speed_kmh = 0;  ///< As its channel took it from the host; 0 before the first.
  _DaxSegDataPointer* g_SecondSegDataPointer = nullptr;
  PlaneWork plane_work;
  PlanePoints points;
  GroupTable g_SecondtmpGroup;
  GroupTable g_CircularArctmpGroup;
  int g_nLineZebar = 0;
  bool g_nFlagArcOrLine = false;
  bool g_LaneSuccessFlag = false;

  // Switches, which other threads may set.
  std::atomic<int> g_nMainLaneFlag{0};
  std::atomic<int> g_LaneImageProcessFlag{0};
};

/// The process's one detector. It is the forward state's: under the forward state's lock only.
[[nodiscard]] DetectorState& Detector() ADAS_REQUIRES(g_forward_state_mutex);

/// What the lane detector takes from the tracking core for the frame that it works on now.
[[nodiscard]] Frame CurrentFrame(const DetectorState& detector)
    ADAS_REQUIRES(g_forward_state_mutex);

// Its parts by name, for diagnostics on the forward channel's worker thread.
inline RoadState& qmGetSecondRoadInfo() ADAS_REQUIRES(g_forward_state_mutex) {
  return Detector().g_SecondRoadInfo;
}
inline GroupTable& qmGetg_tmpGroupPtr() ADAS_REQUIRES(g_forward_state_mutex) {
  return Detector().g_SecondtmpGroup;
}
inline GroupTable& qmGetCircularArcg_tmpGroupPtr() ADAS_REQUIRES(g_forward_state_mutex) {
  return Detector().g_CircularArctmpGroup;
}
inline int QmGetCircularGroupNumber() ADAS_REQUIRES(g_forward_state_mutex) {
  return Detector().g_CircularArctmpGroup.nGroupCount;
}
inline void QmSetCircularGroupNumber(int count) ADAS_REQUIRES(g_forward_state_mutex) {
  Detector().g_CircularArctmpGroup.nGroupCount = std::clamp(count, 0, GroupTable::kCapacity);
}
inline LanePointArray& DaxGetVanishArrayPtr() ADAS_REQUIRES(g_forward_state_mutex) {
  return Detector().points.g_VanishPointArray;
}
inline LanePointArray& DaxGetVanishArrayCurbPtr() ADAS_REQUIRES(g_forward_state_mutex) {
  return Detector().points.g_VanishPointArrayCurb;
}
inline SelectedSlots& DaxGetTureVanishArrayPtr() ADAS_REQUIRES(g_forward_state_mutex) {
  return Detector().road_fit.g_TureVanishPointArray;
}
inline bool QmGetShortLaneFlag() ADAS_REQUIRES(g_forward_state_mutex) {
  return Detector().road_fit.g_nShortLaneFlag;
}
inline void QmSetShortLaneFlag(bool flag) ADAS_REQUIRES(g_forward_state_mutex) {
  Detector().road_fit.g_nShortLaneFlag = flag;
}
inline bool QmGetConfidenceLane() ADAS_REQUIRES(g_forward_state_mutex) {
  return Detector().road_fit.g_nConfidenceLane;
}
inline bool QmGetArcSuccessFlag() ADAS_REQUIRES(g_forward_state_mutex) {
  return Detector().geometry.g_nArcCircleSuccessFlag;
}
inline void QmSetArcSuccessFlag(bool flag) ADAS_REQUIRES(g_forward_state_mutex) {
  Detector().geometry.g_nArcCircleSuccessFlag = flag;
}
inline CameraParams& QmGetCameraParamsPtr() ADAS_REQUIRES(g_forward_state_mutex) {
  return Detector().geometry.g_CameraParams;
}
inline VanishPointModel& qmGetSVDWork() ADAS_REQUIRES(g_forward_state_mutex) {
  return Detector().geometry.gDaxVpWork;
}
inline _QM_FLOAT_POINT& DaxGetVanishPoint() ADAS_REQUIRES(g_forward_state_mutex) {
  return qmGetSVDWork().g_CorrectVanishPoint;
}
inline ArcFit& qmGetArcFitWork() ADAS_REQUIRES(g_forward_state_mutex) {
  return Detector().geometry.gDaxArcFitWork;
}
inline ImuArcFit& qmGetArcFitImuObj() ADAS_REQUIRES(g_forward_state_mutex) {
  return Detector().imu_arc_fit;
}

}  // namespace qm::lane
