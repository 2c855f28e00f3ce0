// The arc model tracked from frame to frame with inertial data: the measured rotation predicts
// where the lines will be, and the last fit restrains the next.
#pragma once

#include <array>
#include <cstdint>

#include "src/lane/geometry/arc_minimiser.h"
#include "src/lane/geometry/lane_status.h"
#include "src/lane/geometry/road_view.h"
#include "src/lane/imu/imu_motion.h"

namespace qm::lane {

struct _LaneTrackingInitParas {
  Mat3 camera_matrix;
  float camera_height_m = 0;
  Mat3 imu_to_camera;
};

/// The weights of the priors, against a point's distance from its line in metres.
struct _LaneTrackingHyperParams {
  double curvature_weight = 0;
  double offset_weight = 0;
  double correspondence_weight = 0;
  double height_weight = 0;
  double yaw_threshold_rad = 0;
  double yawing_offset_weight = 0;  ///< Beyond the threshold, when the lines move sideways.
};

/// A lane of this frame, and where it lay in the last.
struct OffsetPrior {
  int lane = 0;
  double offset_m = 0;
};

/// Two lanes of this frame, and how far apart they lay in the last.
struct Correspondence {
  int right_lane = 0;
  int left_lane = 0;
  double distance_m = 0;
};

/// Everything that one fit depends on: the data of the models in tracking_models.h.
struct _LaneTracking {
  _LaneTrackingInitParas start;
  _LaneTrackingHyperParams weights;
  Mat3 tilt = Mat3::eye();
  float prior_curvature = 0;
  _LaneStatus g_LaneStatusTmp;
  BoundedList<OffsetPrior, kMaxArcLanes> offset_priors;
  BoundedList<Correspondence, kMaxLanePairs> g_vec_corres;
};

struct _LaneTrackResult {
  int64_t time_ms = 0;
  float camera_height_m = 0;
  float curvature = 0;
  Vec3 rotation;  ///< Its yaw is that of the vehicle, not of the camera.
  LaneOffsets group_offsets;
};

struct LaneTracker {
  _LaneTrackingHyperParams g_ImuTrackerHyperParams;
  _LaneTracking g_imu_tracker;
  bool tracking = false;
  int failed_steps = 0;
  _CircularQueue g_LaneStatusQueue;

  ImageLanes groups;                                  ///< This frame's selected slots.
  std::array<bool, kMaxArcLanes> g_RealCircleLane{};  ///< True for a group that is NOT a lane.

  // Of the last successful step.
  _LaneStatus g_LaneStatusPre;  ///< Its yaw is that of the vehicle, not of the camera.
  CarRotation car_rotation;
  RoadView view;

  cv::Matx33f g_fR0_Buffer;  ///< For noting a tilt by hand; the tracking leaves it zero.
};

enum class TrackStep { kFailed = 0, kDone = 1, kTooLarge = 4 };

/// Restarts the track.
void qmLaneTrackingInit(const _LaneTrackingInitParas& start, LaneTracker& tracker);
void qmLaneTrackingConfig(const _LaneTrackingHyperParams& weights, LaneTracker& tracker);

/// Gives the fits another camera matrix without restarting the track.
void QmGetRadiusAndIntercepImu(const CameraParams& camera, LaneTracker& tracker);

/// One frame. It fails with fewer than two lanes; the third failure in a row restarts the track.
TrackStep qmLaneTrackingProcess(const SelectedSlots& selected, const ImuMotion& motion,
                                int64_t time_ms, double heading_rad, LaneTracker& tracker);

/// Prints `g_fR0_Buffer`, a row to a line, and hands it out.
cv::Matx33f& QmGetImuR0Data(LaneTracker& tracker);

// What the last successful step found.
[[nodiscard]] _LaneTrackResult qmLaneTrackingResult(const LaneTracker& tracker);
[[nodiscard]] inline const _LaneStatus& GetQmLaneTrackingPreStatus(const LaneTracker& tracker) {
  return tracker.g_LaneStatusPre;
}
[[nodiscard]] inline const Mat3& getImuCarRotation(const LaneTracker& tracker) {
  return tracker.car_rotation.g_fCarRotation;
}
[[nodiscard]] inline const Mat3& getImuCarRotation2world(const LaneTracker& tracker) {
  return tracker.car_rotation.g_fCarRotation2World;
}

[[nodiscard]] inline const auto& QmGetRealCircleLane(const LaneTracker& tracker) {
  return tracker.g_RealCircleLane;
}

}  // namespace qm::lane
