/*
 * Follows the road's curvature, the camera's pose and the lines' offsets from frame to frame.
 * `Step` either starts afresh from the vanishing point or predicts from the newest queued record
 * and the IMU rotation. Both ways fill the working record `g_LaneStatusTmp`, accept groups as
 * lanes, fit, and queue the record only if the fit is usable. The queue keeps the camera's own yaw
 * for the next prediction, while callers read a copy with the heading taken off, which outlasts
 * failed steps.
 */
#include "src/lane/geometry/lane_tracking.h"

#include <cmath>
#include <limits>
#include <optional>

#include "src/common/print.h"
#include "src/lane/geometry/tracking_models.h"
#include "src/lane/geometry/vanishing_point.h"

namespace qm::lane {
namespace {

// The camera's rotation against the road, from where the groups' lines meet.
Vec3 RotationFromVanishingPoint(const ImageLanes& groups, const Mat3& camera_matrix) {
  constexpr int kFewestPoints = 5;

  const Mat3 to_ray = camera_matrix.inv();
  VanishingDirection lines;
  VanishingDirection::Rays rays;
  for (const ImageLane& group : groups) {
    if (group.size() < kFewestPoints) continue;
    rays.clear();
    for (const cv::Vec3f& pixel : group) rays.Push(cv::normalize(to_ray * Vec3(pixel)));
    lines.AddLine(rays);
  }
  const std::optional<Vec3> direction = lines.Solve();
  // Turns a level camera's forward axis onto the lines' common direction. The turn's axis is
  // square to z, so the third component is zero. Without a solution the camera is taken as level
  // and heading along the road.
  return direction ? RotationBetween({0, 0, 1}, *direction) : Vec3();
}

// What makes a group a lane: enough points within reach to either side.
struct LaneTest {
  double reach_m;
  int fewest_points;
};

// Takes each group that passes `test` as a lane at the mean of its points' offsets.
template <typename OffsetOfPixel>
void AcceptLanes(LaneTest test, OffsetOfPixel offset_of, LaneTracker& tracker) {
  _LaneStatus& status = tracker.g_imu_tracker.g_LaneStatusTmp;
  tracker.g_RealCircleLane = {};
  for (int group = 0; group < tracker.groups.size(); ++group) {
    double sum = 0;
    int count = 0;
    for (const cv::Vec3f& pixel : tracker.groups[group]) {
      const std::optional<double> offset = offset_of(Vec3(pixel));
      // Under the tracking test, offsets of 1.6, 1.7, 1.8, 1.9, 2.0 and 20 m make a lane at 1.8 m:
      // the last lies beyond 15 m, and five points suffice.
      if (offset && std::abs(*offset) < test.reach_m) {
        sum += *offset;
        ++count;
      }
    }
    if (count < test.fewest_points) {
      tracker.g_RealCircleLane[group] = true;
      continue;
    }
    // These three lists grow together, so one index reads the same lane in each. It counts
    // accepted lanes, not groups: if group 1 of three is rejected, lane 1 is group 2.
    status.lanes.Push(tracker.groups[group]);
    status.offsets.Push(static_cast<float>(sum / count));
    status.identities.Push(_LaneStatus::kNewLane);
  }
}

// Recognises the last frame's lanes and derives the priors on their offsets and distances.
void MatchLanes(const _LaneStatus& last, _LaneTracking& problem) {
  constexpr float kSameLaneWithinM = 0.8f;

  _LaneStatus& status = problem.g_LaneStatusTmp;
  problem.offset_priors.clear();
  problem.g_vec_corres.clear();
  for (int lane = 0; lane < status.lanes.size(); ++lane) {
    int& identity = status.identities[lane];
    for (int old = 0; old < last.offsets.size(); ++old) {
      // The identity is an index into the old record. With old lanes at -1.8 and 1.7 m, one now at
      // 1.9 m gets 1, while one at 5 m stays new and has no prior.
      if (std::abs(status.offsets[lane] - last.offsets[old]) < kSameLaneWithinM) identity = old;
    }
    if (identity == _LaneStatus::kNewLane) continue;

    for (const OffsetPrior& other : problem.offset_priors) {
      // The distance comes from the old offsets but the order from the new ones, the larger being
      // on the right. Lanes matched to -1.8 and 1.7 m get a distance of 3.5 m.
      const double distance = std::abs(last.offsets[identity] - other.offset_m);
      problem.g_vec_corres.Push(status.offsets[lane] > status.offsets[other.lane]
                                    ? Correspondence{lane, other.lane, distance}
                                    : Correspondence{other.lane, lane, distance});
    }
    // Added after the loop above, so that a lane meets only earlier ones and each pair is noted
    // once.
    problem.offset_priors.Push({lane, last.offsets[identity]});
  }
}

// Fits the working record's lanes from `rotation`, and queues the record unless that fails.
bool FitAndQueue(const ArcProblem& problem, ArcLayout layout, const Vec3& rotation,
                 LaneTracker& tracker) {
  _LaneStatus& status = tracker.g_imu_tracker.g_LaneStatusTmp;
  ArcParameters parameters = MakeArcParameters(layout, tracker.g_imu_tracker.prior_curvature,
                                               rotation, status.camera_height_m, status.offsets);
  // A failed fit leaves the queue as it was, so a tracked frame's prediction still has the last
  // good record to start from.
  if (!IsUsable(Minimise(problem, dax_levmarqt_config_float_imu, parameters))) return false;

  status.curvature = parameters[ArcLayout::kCurvature];
  // The parameters hold the rotation without the measured tilt. The record needs the whole
  // rotation, because the next prediction and the view are built from it.
  status.rotation = RotationVectorOf(RotationOf(RotationVectorOf(layout, parameters.begin())) *
                                     tracker.g_imu_tracker.tilt);
  if (layout.fits_height) status.camera_height_m = parameters[layout.height()];
  status.offsets = OffsetsOf(layout, parameters);
  for (int group = 0, lane = 0; group < tracker.groups.size(); ++group) {
    // Spreads the packed offsets over the groups again: with group 1 of three rejected, {-1.8,
    // 1.9} becomes {-1.8, 0, 1.9}.
    status.group_offsets.Push(tracker.g_RealCircleLane[group] ? 0 : status.offsets[lane++]);
  }
  CircularQueuePush(tracker.g_LaneStatusQueue, status);
  return true;
}

bool LaneTrackingInitialize(int64_t time_ms, LaneTracker& tracker) {
  constexpr LaneTest kStartTest{10, 10};

  _LaneTracking& problem = tracker.g_imu_tracker;
  const _LaneTrackingInitParas& start = problem.start;
  CircularQueueClear(tracker.g_LaneStatusQueue);
  LaneStatusInit(problem.g_LaneStatusTmp, start.camera_height_m, time_ms);
  problem.prior_curvature = 0;

  const Vec3 rotation = RotationFromVanishingPoint(tracker.groups, start.camera_matrix);
  const RoadView view(start.camera_matrix, RotationOf(rotation), start.camera_height_m);
  const auto lateral_position = [&](const Vec3& pixel) -> std::optional<double> {
    const std::optional<cv::Point2d> point = view.ToRoad(pixel);
    return point ? std::optional(point->x) : std::nullopt;
  };
  AcceptLanes(kStartTest, lateral_position, tracker);
  if (problem.g_LaneStatusTmp.lanes.size() < 2) return false;

  const ArcModel model = InitialModel(problem);
  tracker.tracking = FitAndQueue({&problem, model.ResidualCount(), objectErrorFunction_init,
                                  objectErrorFunctionComputeJacobianMatrix_init},
                                 model.layout, rotation, tracker);
  return tracker.tracking;
}

bool LaneTrackingMultiTracking(const Mat3& imu_rotation, int64_t time_ms, LaneTracker& tracker) {
  constexpr LaneTest kTrackingTest{15, 5};
  constexpr double kAbsurdRotationRad = 1;

  _LaneTracking& problem = tracker.g_imu_tracker;
  _LaneStatus& status = problem.g_LaneStatusTmp;
  // This refers into the queue, while `status` is a separate record, so clearing that one leaves
  // the last frame readable.
  const _LaneStatus& last = CircularQueueBack(tracker.g_LaneStatusQueue);
  LaneStatusInit(status, last.camera_height_m, time_ms);
  problem.prior_curvature = last.curvature;

  const Mat3& to_camera = problem.start.imu_to_camera;
  // Expresses the transposed IMU rotation in camera axes and applies it after the last frame's
  // rotation, which gives the pose expected now.
  const Mat3 predicted = to_camera * imu_rotation.t() * to_camera.t() * RotationOf(last.rotation);
  const RoadView view(problem.start.camera_matrix, predicted, last.camera_height_m);
  const auto offset_from_path = [&](const Vec3& pixel) -> std::optional<double> {
    const Vec3 q = view.Unproject(pixel);
    if (q[2] < kSmallestInverseDepth) return std::nullopt;
    // The last frame's curvature enters the offset here, while the start takes a point's plain
    // lateral position.
    return -ConicDistance(last.curvature, -last.curvature, q / q[2]);
  };
  AcceptLanes(kTrackingTest, offset_from_path, tracker);
  if (status.lanes.size() < 2) return false;

  MatchLanes(last, problem);
  // Copied afresh for each tracked frame, so that a replaced offset weight does not last.
  // `TrackingModel` reads the weights and the matches, so both must be set before it is called.
  problem.weights = tracker.g_ImuTrackerHyperParams;
  if (std::abs(last.rotation[1]) > problem.weights.yaw_threshold_rad) {
    problem.weights.offset_weight = problem.weights.yawing_offset_weight;
  }

  const ArcModel model = TrackingModel(problem);
  // The tilt is taken off the predicted rotation because `FitAndQueue` puts it back after the fit.
  if (!FitAndQueue({&problem, model.ResidualCount(), objectErrorFunction_imu_gravity_double,
                    objectErrorFunctionComputeJacobianMatrix_imu_gravity_double},
                   model.layout, RotationVectorOf(predicted * problem.tilt.t()), tracker)) {
    return false;
  }
  // When the first two rotation components together exceed 1 rad, about 57 degrees, this step
  // still counts as done, but the next frame starts from the vanishing point.
  tracker.tracking = std::hypot(status.rotation[0], status.rotation[1]) <= kAbsurdRotationRad;
  return true;
}

bool Step(const Mat3& imu_rotation, int64_t time_ms, LaneTracker& tracker) {
  constexpr int kFailuresThatRestart = 3;

  if (!tracker.tracking) return LaneTrackingInitialize(time_ms, tracker);
  if (LaneTrackingMultiTracking(imu_rotation, time_ms, tracker)) {
    tracker.failed_steps = 0;
    return true;
  }
  // Until the limit is reached the newest record stays queued, and the next frame predicts from it
  // again.
  if (++tracker.failed_steps >= kFailuresThatRestart) {
    tracker.tracking = false;
    CircularQueueClear(tracker.g_LaneStatusQueue);
  }
  return false;
}

// The vehicle turns by the camera's yaw less the camera's heading on it, but the image is the
// camera's own: `fitted` is the record as fitted, before the heading came off its yaw.
void DaxUpDateCarRotationImu(const _LaneStatus& fitted, LaneTracker& tracker) {
  tracker.car_rotation = DaxUpDateCarRotation(GetQmLaneTrackingPreStatus(tracker).rotation[1]);
  tracker.view = RoadView(tracker.g_imu_tracker.start.camera_matrix, RotationOf(fitted.rotation),
                          fitted.camera_height_m);
}

}  // namespace

void qmLaneTrackingInit(const _LaneTrackingInitParas& start, LaneTracker& tracker) {
  tracker.g_imu_tracker.start = start;
  tracker.tracking = false;
  tracker.failed_steps = 0;
  CircularQueueInit(tracker.g_LaneStatusQueue);
}

// The next tracked frame copies these into the fit's data; a starting frame does not read them.
void qmLaneTrackingConfig(const _LaneTrackingHyperParams& weights, LaneTracker& tracker) {
  tracker.g_ImuTrackerHyperParams = weights;
}

void QmGetRadiusAndIntercepImu(const CameraParams& camera, LaneTracker& tracker) {
  tracker.g_imu_tracker.start.camera_matrix = camera.matrix;
}

TrackStep qmLaneTrackingProcess(const SelectedSlots& selected, const ImuMotion& motion,
                                int64_t time_ms, double heading_rad, LaneTracker& tracker) {
  constexpr int kNoHorizon = std::numeric_limits<int>::min();
  if (!LoadImageLanes(selected, kNoHorizon, tracker.groups)) return TrackStep::kTooLarge;
  tracker.g_imu_tracker.tilt = motion.tilt;
  if (!Step(motion.rotation, time_ms, tracker)) return TrackStep::kFailed;

  const _LaneStatus& fitted = CircularQueueBack(tracker.g_LaneStatusQueue);
  tracker.g_LaneStatusPre = fitted;
  // Only the copy loses the heading, since the queued record must keep the camera's yaw for the
  // next prediction.
  tracker.g_LaneStatusPre.rotation[1] -= heading_rad;
  // Runs after the correction, because it reads the vehicle's yaw back from `g_LaneStatusPre`.
  DaxUpDateCarRotationImu(fitted, tracker);
  return TrackStep::kDone;
}

_LaneTrackResult qmLaneTrackingResult(const LaneTracker& tracker) {
  const _LaneStatus& status = GetQmLaneTrackingPreStatus(tracker);
  return {status.time_ms, status.camera_height_m, status.curvature, status.rotation,
          status.group_offsets};
}

cv::Matx33f& QmGetImuR0Data(LaneTracker& tracker) {
  cv::Matx33f& r0 = tracker.g_fR0_Buffer;
  for (int row = 0; row < 3; ++row) QM_PRINT("%f %f %f \n", r0(row, 0), r0(row, 1), r0(row, 2));
  return r0;
}

}  // namespace qm::lane
