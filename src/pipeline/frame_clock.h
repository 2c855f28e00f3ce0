// The time in which a channel's stages and its delivery count.
#pragma once

#include <array>
#include <cstdint>

#include "src/common/event_params.h"

namespace qm::pipeline {

/// The time between two frames of a camera at its nominal rate.
inline constexpr uint64_t kCameraFramePeriodUs = uint64_t{1'000'000} / kNominalFramesPerSecond;

/// A channel's own time, made from the host's frame stamps (microseconds). It follows the stamps
/// exactly while they advance as frames do, so with a sound host clock it is the host's stamp.
/// A step longer than `kLongestStepUs` (a pause of the host, a speed gate, a stalled capture, a
/// clock set ahead) counts as that long: a pause costs the windows at most its own length, and no
/// single step counts for more than `kLongestStepUs` of any window. Once the stamps have shown
/// steps that can be told, a step shorter than `kShortestStepUs` is followed too: frames delivered
/// in a burst. Otherwise a step that is no advance at all is a clock fault: the stamp stands still
/// (or moves by less than `kShortestStepUs`) or goes back. The time then moves on by a step of the
/// host's own pace, as the last steps between sound stamps show it (before any, one frame period of
/// the camera), and from there follows the stamps again. When they go on from the last stamp
/// followed (a host clock that stopped for a while, one frame stamped back), the step from it
/// counts less what the faults since have counted already, so that a stall that catches up or a
/// stray stamp gains the windows nothing and costs them nothing. Where that leaves nothing, the
/// stamps ran on from where they stopped: after two faults or more the frames came in their time,
/// and the step counts in full, up to a step of the pace; after a single one (a frame offered twice
/// under the next count) it counts nothing. When the stamps go on from lower down (a clock set
/// back), they are followed from there. So it never goes back, and stands still only for the frame
/// after a single fault. A stamp of 0 throughout makes it count frames at the period.
///
/// It sees every frame offered to the channel, also those that the channel thins out or has no
/// room for, so that a slow host's steps are judged as the camera's and not as several of them.
/// Used by the channel's intake only, under its lock; restarted with the channel.
class FrameClock {
 public:
  /// Below one millisecond, the unit the windows count in, a stamp is taken to stand still.
  static constexpr uint64_t kShortestStepUs = 1000;
  /// The slowest frame rate that a host is expected to keep, one frame a second, whatever share
  /// of the frames a channel looks at. It is also the shortest window of any vote, so one step can
  /// never fill a longer one by itself.
  static constexpr uint64_t kLongestStepUs = 1'000'000;
  /// Far beyond any clock, and far enough from the end of the range never to reach it.
  static constexpr uint64_t kLatestStartUs = uint64_t{1} << 60;

  /// The fastest pace a host is expected to keep, 100 frames a second.
  static constexpr uint64_t kShortestFrameStepUs = 10'000;

  /// `period_us` is what a faulty stamp counts until the stamps have shown the host's pace.
  explicit FrameClock(uint64_t period_us = kCameraFramePeriodUs) : fault_step_us_(period_us) {}

  /// The time of the frame stamped `stamp_us`, in microseconds.
  uint64_t Advance(uint64_t stamp_us);
  /// Whether the stamps have shown the host's pace, so that the time keeps it through faults.
  [[nodiscard]] bool knows_pace() const { return knows_pace_; }

 private:
  uint64_t fault_step_us_;                    // What a frame whose stamp is a fault counts.
  std::array<uint64_t, 3> sound_steps_us_{};  // The last steps between two sound stamps.
  bool knows_pace_ = false;
  bool started_ = false;
  uint64_t last_stamp_us_ = 0;
  uint64_t anchor_us_ = 0;  // The last stamp followed, or one too close to the one before to tell.
  uint64_t counted_since_anchor_us_ = 0;  // By the faults since.
  int faults_since_anchor_ = 0;           // Frames since whose stamps did not advance on it.
  uint64_t time_us_ = 0;
};

}  // namespace qm::pipeline
