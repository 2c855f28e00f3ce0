#include "src/pipeline/frame_clock.h"

#include <algorithm>
#include <array>

namespace qm::pipeline {

uint64_t FrameClock::Advance(uint64_t stamp_us) {
  if (!started_) {
    started_ = true;
    time_us_ = std::min(stamp_us, kLatestStartUs);
    anchor_us_ = stamp_us;
    last_stamp_us_ = stamp_us;
    return time_us_;
  }
  const bool on_from_anchor = stamp_us > anchor_us_ && stamp_us - anchor_us_ >= kShortestStepUs;
  const bool on_from_last =
      stamp_us > last_stamp_us_ && stamp_us - last_stamp_us_ >= kShortestStepUs;
  if (on_from_anchor || on_from_last) {
    // Measured from the last stamp followed, the step spans the faults since, which have been
    // counted already: only the rest of it counts now. A clock set back and running on from
    // there is followed from its new stamps.
    const uint64_t step_us =
        std::min(stamp_us - (on_from_anchor ? anchor_us_ : last_stamp_us_), kLongestStepUs);
    const uint64_t owed_us = on_from_anchor ? counted_since_anchor_us_ : 0;
    if (step_us > owed_us) {
      time_us_ += step_us - owed_us;
    } else if (on_from_anchor && faults_since_anchor_ >= 2) {
      // The stamps stood for frames and run on from where they stopped: those frames came in
      // their time, and were counted so, and this one is the next, as long as a step of the pace
      // at most. A single stamp that stands may be a frame offered twice, which counts nothing.
      time_us_ += std::min(step_us, fault_step_us_);
    }
    // Steps between sound stamps show the host's pace: the middle one of the last three, so that
    // neither one short step nor one pause passes for it.
    const uint64_t raw_step_us = stamp_us - last_stamp_us_;
    if (anchor_us_ == last_stamp_us_ && raw_step_us <= kLongestStepUs) {
      if (!knows_pace_) sound_steps_us_ = {raw_step_us, raw_step_us, raw_step_us};
      sound_steps_us_ = {sound_steps_us_[1], sound_steps_us_[2], raw_step_us};
      std::array<uint64_t, 3> sorted = sound_steps_us_;
      std::sort(sorted.begin(), sorted.end());
      fault_step_us_ = std::max(sorted[1], kShortestFrameStepUs);
      knows_pace_ = true;
    }
    anchor_us_ = stamp_us;
    counted_since_anchor_us_ = 0;
    faults_since_anchor_ = 0;
  } else if (knows_pace_ && stamp_us > last_stamp_us_) {
    // Once the stamps have shown steps that can be told, one less than a millisecond on is a
    // frame that came that soon after the last (frames delivered in a burst), and the time
    // follows it: counted at the pace, a burst would make the time run fast by its frames.
    time_us_ += stamp_us - last_stamp_us_;
    anchor_us_ = stamp_us;
    counted_since_anchor_us_ = 0;
    faults_since_anchor_ = 0;
  } else {
    time_us_ += fault_step_us_;
    if (stamp_us > last_stamp_us_) {
      // Steps too short to tell before any could be (a stamp in coarser units): no stamp since is
      // worth measuring from.
      anchor_us_ = stamp_us;
      counted_since_anchor_us_ = 0;
      faults_since_anchor_ = 0;
    } else {
      counted_since_anchor_us_ += fault_step_us_;
      ++faults_since_anchor_;
    }
  }
  last_stamp_us_ = stamp_us;
  return time_us_;
}

}  // namespace qm::pipeline
