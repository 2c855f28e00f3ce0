// Which frames a channel whose stages count a fixed time per frame analyses.
#pragma once

#include <cstdint>

namespace qm::pipeline {

/// Keeps the frames that a channel analyses one `step_us` apart on average, in the channel's
/// time, at any pace of the host faster than that. The frames analysed keep to a schedule of one
/// every `step_us`: a frame is analysed when it is the first at its point of the schedule, or
/// no more than `kEarlyUs` before it, so that a host whose frames come as often, a little early
/// or late, loses none. The point after an analysed frame is one step after the point before,
/// which keeps the mean step right where the host's period does not divide it (12 frames a
/// second: two frames in three, 0.083 and 0.167 s apart). A frame more than a step behind the
/// schedule (a slower host, a pause) starts it afresh, so the schedule never runs ahead in a
/// burst: the point after it is a step after that frame. A host slower than one frame per
/// `step_us` has every frame analysed.
///
/// A step of 0 analyses every frame. Used by the channel's intake only, under its lock;
/// restarted with the channel.
class FramePace {
 public:
  /// The jitter of a host's frames that still counts as on time; at most a quarter of a short
  /// step, so that a host faster than the step is thinned.
  static constexpr uint64_t kEarlyUs = 10'000;

  explicit FramePace(uint64_t step_us = 0) : step_us_(step_us) {}

  /// Whether the frame at `time_us` is one to analyse.
  [[nodiscard]] bool IsDue(uint64_t time_us) const;
  /// The frame at `time_us` was analysed: the schedule moves on from it.
  void Taken(uint64_t time_us);

 private:
  [[nodiscard]] uint64_t EarlyUs() const {
    return step_us_ / 4 < kEarlyUs ? step_us_ / 4 : kEarlyUs;
  }

  uint64_t step_us_;
  bool started_ = false;
  uint64_t due_us_ = 0;
};

}  // namespace qm::pipeline
