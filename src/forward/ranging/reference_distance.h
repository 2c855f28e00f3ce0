#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "src/forward/core/frame.h"

/// Chooses each frame's distance among three estimates, by width, by height and by ground contact,
/// and smooths it over the group's history. All are in metres from the camera.
namespace qm::forward {

/// The frame's distance. A young history that disagrees with it loses its oldest entry, so
/// `nHistNum` may be one less afterwards.
float GetRefDist(const Frame& frame, _AD_GROUP& group);

/// The distances that the size bands allow.
struct DistanceBounds {
  float low = -1;
  float high = 10000;
};

/// `bounds` apply only while the real size is still unknown.
float get_forward_dist_by_width(const Frame& frame, _AD_GROUP& group, DistanceBounds bounds);
float get_forward_dist_by_height(const Frame& frame, _AD_GROUP& group, DistanceBounds bounds);

/// Gives the weight 1 to the estimate that suits the group's class and area mask, and 0 to the
/// others. True when that is a change.
bool getAreaVoteWeights(const Frame& frame, _AD_GROUP& group);

struct DistanceEstimates {
  float by_width;
  float by_height;
  float by_ground;
};

/// The estimate that has the weight, unless it is far from the prediction and another is near it.
float choose_rational_dist(const Frame& frame, const DistanceEstimates& estimates,
                           _AD_GROUP& group);

/// Fits a parabola to the raw history, which it replaces, and returns the fit where that agrees
/// with `raw_m`. A disagreement loosens the distance filter.
float smooth_group_dist(const Frame& frame, _AD_GROUP& group, float raw_m);

/// How far a group's relative speed may be off, m/s: a measurement further from the prediction
/// than this speed explains is cut short.
inline constexpr float kSpeedDoubtMps = 7.5f;

/// The farthest that a distance may lie from its prediction and be believed outright over a tuned
/// step, m: wider while the own speed changes by 5 m/s or more in a tuned step (the speed filter's
/// rate is its change per step, so a step of another length changes it in proportion).
inline float DistanceGate(const Frame& frame) {
  return frame.EgoSpeedStep() < 5 * frame.StepRatio() ? 3.996f : 9.6f;
}

/// The same over the step measured, m. The prediction runs on the relative speed, so over a step
/// longer than the tuned one a speed off by `kSpeedDoubtMps` moves it further, and the gate widens
/// by that much for the time beyond: a vehicle closing at 10 m/s seen every 0.5 s is otherwise held
/// back 1 to 5 m a step, and its speed never catches up.
inline float DistanceGateOverStep(const Frame& frame) {
  return DistanceGate(frame) + kSpeedDoubtMps * std::max(frame.step_s - kTrackingStepS, 0.0f);
}

/// `nDistUnstable` measures how long a group's distance has been unsteady, in tuned steps: a fault
/// that adds `per_step` for a tuned step adds in proportion to the step it lasted.
inline int32_t UnstableOverStep(const Frame& frame, int32_t per_step) {
  return static_cast<int32_t>(std::lround(static_cast<float>(per_step) * frame.StepRatio()));
}

/// What a calm step leaves of `nDistUnstable`: four fifths of it a tuned step, compounded.
inline int32_t CalmedOverStep(const Frame& frame, int32_t unstable) {
  return static_cast<int32_t>(static_cast<double>(unstable) *
                              std::pow(0.8, static_cast<double>(frame.StepRatio())));
}

/// The distance filter's process noise of acceleration while the distance is steady.
constexpr float kAccelerationNoise = 0.04f;

}  // namespace qm::forward
