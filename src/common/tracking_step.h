// The time between two frames that the forward and the lane tracking analyse.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qm {

/// The step at which the forward and lane tracking are tuned, s: the forward channel analyses at
/// most one frame in this time. Their filters' constants are given for a step of this length and
/// scale with the step actually measured, so that a drive analysed at this pace is unchanged.
inline constexpr float kTrackingStepS = 0.12f;

/// The longest step that the forward tracking bridges, s. The distance filter starts a track
/// afresh when its measurement misses the prediction by more than 7.992 m, and it believes a speed
/// only to within 7.5 m/s: over a step of 7.992 / 7.5 = 1.07 s a track could drift beyond that
/// unseen. The channel's clock counts no step for more than 1 s, so a step that long may have
/// lasted longer still, and no prediction over it can be believed frame to frame: from this long
/// on, the tracks start afresh, but for each vehicle that the next frame shows where its own
/// motion took it, within what a braking changes over the step as counted, which keeps its track.
/// Shorter steps are bridged, but the image limits a track too: a far group's box believes a
/// detection that grows by at most 1.35 times in height in one analysed step, and a vehicle at a
/// time to collision of T grows by 1 + step / T, so a closing vehicle is kept across a step of up
/// to 0.35 T (1 s from T = 2.9 s on). A shorter limit for all tracks would restart the many that
/// are farther out, and costs more than it saves.
inline constexpr float kLongestBridgedStepS = 1.0f;

/// The shortest step counted, s: the channel's time moves on by at least a millisecond a frame.
inline constexpr float kShortestTrackingStepS = 0.001f;

/// What an exponential filter keeps of its old value over a step of `step_s`, for a filter that
/// keeps `kept` of it over the tuned step: the share kept compounds per tuned step, so that the
/// filter forgets at the same rate per second whatever the step. At the tuned step it is `kept`.
inline float KeptOverStep(float kept, float step_s) {
  return std::pow(kept, step_s / kTrackingStepS);
}

/// Times the steps between the frames analysed, from their times in the channel's clock (ms).
/// Asked again for the same frame, it gives the same step, so that the lane and the forward
/// tracking, which both ask, count the same.
class TrackingStepTimer {
 public:
  /// The step that ends at the frame of `time_ms`, s. The first frame after a restart, and one
  /// timed before the last (a new run of the clock), take the tuned step: no step before them
  /// belongs to this run, and the filters start from rest.
  float At(int64_t time_ms) {
    if (started_ && time_ms == last_ms_) return step_s_;
    step_s_ = started_ && time_ms > last_ms_
                  ? std::max(static_cast<float>(static_cast<double>(time_ms - last_ms_) / 1000),
                             kShortestTrackingStepS)
                  : kTrackingStepS;
    started_ = true;
    last_ms_ = time_ms;
    return step_s_;
  }

  void Restart() { *this = {}; }

 private:
  bool started_ = false;
  int64_t last_ms_ = 0;
  float step_s_ = kTrackingStepS;
};

}  // namespace qm
