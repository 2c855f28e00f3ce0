#include "src/forward/ranging/distance_filter.h"

#include <algorithm>
#include <cmath>

#include "src/forward/ranging/lateral_offset.h"
#include "src/forward/ranging/reference_distance.h"
#include "src/forward/ranging/relative_speed.h"
#include "src/forward/ranging/series.h"

namespace qm::forward {
namespace {

constexpr float kRestartAboveErrorM = 7.992f;
constexpr float kNearestM = 0.1f;

// Beyond this a jump is expected, and is not held against the group.
constexpr float kJumpsCountWithinM = 160;

/// A measurement on its way to the filter.
struct GatedDistance {
  float measured_m;
  float error_m;  ///< Signed, against the prediction.
  float limit_m;  ///< An error above this counts as instability.
  float accepted_m;
  bool calms;  ///< The measurement was believed, so the instability may decay.
};

float Predicted(const Frame& frame, const _AD_GROUP& group, float speed_error_mps = 0) {
  return group.fDistance + frame.step_s * (group.fRelSpeed + speed_error_mps);
}

/// Once the speed is known, the distance must stay within what that speed allows.
void HoldInSpeedBand(const Frame& frame, const _AD_GROUP& group, GatedDistance& gated) {
  if (group.nHistNum <= 10 || group.fDistance <= 20 * gated.error_m) return;
  const float held = Limit(gated.accepted_m, Predicted(frame, group, -kSpeedDoubtMps) - 0.5f,
                           Predicted(frame, group, kSpeedDoubtMps) + 0.5f);
  if (held != gated.accepted_m) gated.calms = false;
  gated.accepted_m = held;
}

/// A jump towards the vehicle may be a real danger, so a large one is followed a good part of the
/// way at once.
void GateApproach(const Frame& frame, _AD_GROUP& group, GatedDistance& gated) {
  const float last = group.fDistance, gate = gated.limit_m, error = std::fabs(gated.error_m);
  const bool large_for_range = last <= 15 * error;
  gated.calms = error <= gate;
  if (!large_for_range && error < 2 * gate) {
    if (error > gate) {
      if (last < kJumpsCountWithinM) group.nDistUnstable += UnstableOverStep(frame, 4);
      const float step = last > 20 * gate ? 0.04f * last : std::max(gate, 0.025f * last);
      gated.accepted_m = gated.error_m < 0 ? last - step : last + step;
    }
    HoldInSpeedBand(frame, group, gated);
  } else if (error <= gate) {
    gated.accepted_m = std::max(gated.measured_m, Predicted(frame, group, -kSpeedDoubtMps) - 0.2f);
  } else {
    gated.accepted_m = large_for_range ? 0.6f * Predicted(frame, group) + 0.4f * gated.measured_m
                                       : Predicted(frame, group) - gate;
  }
}

/// Nothing draws away faster than the fastest traffic.
void GateRetreat(const Frame& frame, _AD_GROUP& group, GatedDistance& gated) {
  constexpr float kFastestTrafficMps = 35;
  // At least 0.1 m/s, at most the fastest traffic drawing away from a standing vehicle.
  const float limit = Limit(frame.step_s * (kFastestTrafficMps - frame.EgoSpeed()),
                            0.1f * frame.step_s, kFastestTrafficMps * frame.step_s);
  const float measured = gated.measured_m;
  const float step = std::max(limit, (measured > 20 * limit ? 0.05f : 0.1f) * measured);
  gated.limit_m = limit;
  gated.accepted_m = std::min(group.fDistance + step, measured);
  if (group.fDistance < kJumpsCountWithinM && std::fabs(gated.error_m) > limit) {
    group.nDistUnstable += UnstableOverStep(frame, 8);
    gated.calms = false;
  }
  HoldInSpeedBand(frame, group, gated);
}

GatedDistance Gate(const Frame& frame, _AD_GROUP& group, float measured_m) {
  // Nearer than predicted, the vehicle may be closing faster than its speed says, and over a long
  // step that speed's doubt moves it further: a danger is believed the sooner. Farther than
  // predicted keeps the tuned gate, since a box that has not caught up after a long step reads far.
  const float error_m = measured_m - Predicted(frame, group);
  const float gate_m = error_m < 0 ? DistanceGateOverStep(frame) : DistanceGate(frame);
  GatedDistance gated = {measured_m, error_m, gate_m, measured_m, true};
  if (std::fabs(gated.error_m) > gated.limit_m) group.nDistUnstable += UnstableOverStep(frame, 8);
  if (group.nHistNum > 2) {
    if (measured_m <= group.fDistance) {
      GateApproach(frame, group, gated);
    } else {
      GateRetreat(frame, group, gated);
    }
  }
  if (gated.calms) group.nDistUnstable = CalmedOverStep(frame, group.nDistUnstable);
  return gated;
}

void SetDiagonal(__QM_MAT__& matrix, double first, double second, double third) {
  matrix.data[0][0] = first;
  matrix.data[1][1] = second;
  matrix.data[2][2] = third;
}

void FilterPosition(const Frame& frame, _AD_GROUP& group, float distance_m) {
  FilterOverStep(group.stDistKf, distance_m, frame.step_s, kTrackingStepS);
  FilterOverStep(group.stLatKf, GetXDist(frame, group), frame.step_s, kTrackingStepS);
  group.fLateral = group.stLatKf.pos;
  const float fastest = group.IsCrossing() ? 15 : 1;
  const float kept = KeptOverStep(0.2f, frame.step_s);
  group.fLateralSpeed =
      kept * group.fLateralSpeed + (1 - kept) * Limit(group.stLatKf.vel, -fastest, fastest);
}

void UpdatePosition(const Frame& frame, _AD_GROUP& group, float measured_m) {
  if (group.nHistNum <= 1) {
    InitStartPos(frame, group, measured_m);
    return;
  }
  const GatedDistance gated = Gate(frame, group, measured_m);
  const float error = std::fabs(gated.error_m);
  if (error > kRestartAboveErrorM) {
    InitStartPos(frame, group, gated.accepted_m);
    return;
  }
  if (error > gated.limit_m) group.nDistUnstable += UnstableOverStep(frame, 5);
  FilterPosition(frame, group, gated.accepted_m);
}

float RecentSpread(const _AD_GROUP& group) {
  constexpr int kWindow = 11;
  float distances[kWindow];
  const int count = std::min(group.nHistNum, kWindow);
  for (int i = 0; i < count; ++i) distances[i] = group.stDispHist[group.nHistNum - 1 - i].forward;
  return _std_array(count, distances);
}

MotionState MotionOf(const Frame& frame, const _AD_GROUP& group) {
  if (group.IsCrossing()) return kCrossingRoad;
  return group.fRelSpeed + frame.EgoSpeed() < -10 ? kOncoming : kWithTraffic;
}

}  // namespace

void InitStartPos(const Frame& frame, _AD_GROUP& group, float distance_m) {
  group.fDistance = distance_m;
  StartFilter(group.stDistKf, distance_m, 0, kTrackingStepS);
  SetDiagonal(group.stDistKf.Q, 0, 0, kAccelerationNoise);
  group.stDistKf.R = 0.39999998f;

  group.fLateral = GetXDist(frame, group);
  StartFilter(group.stLatKf, group.fLateral, 0, kTrackingStepS);
  SetDiagonal(group.stLatKf.Q, 0.01, 0.01, 0.01);
  group.stLatKf.R = 0.1f;
  group.nDistUnstable = 5;
}

void ComputeDist(const Frame& frame, _AD_GROUP& group) {
  UpdatePosition(frame, group, GetRefDist(frame, group) - frame.FrontM());
  const int newest = group.nHistNum - 1;
  group.fDistance = std::max(group.stDistKf.pos, kNearestM);
  group.stDispHist[newest] = {group.fLateral, group.fDistance};
  group.fDistStd = RecentSpread(group);

  group.fRelSpeed = ComputeVelo(frame, group);
  group.nMotionState = MotionOf(frame, group);
  group.stScaleHist[newest] = {group.fLateralSpeed, group.fRelSpeed};
  judge_group_static(frame, group);
  group.fRelAccel = Limit(group.stDistKf.acc, -5, 5);
  if (newest == 0) {
    group.fStartLateral = group.fLateral;
    group.fStartDistance = group.fDistance;
  }
}

}  // namespace qm::forward
