#include "src/pipeline/frame_clock.h"

#include <algorithm>

namespace qm::pipeline {

uint64_t FrameClock::Advance(uint64_t stamp_us) {
  if (!started_) {
    started_ = true;
    time_us_ = std::min(stamp_us, kLatestStartUs);
  } else {
    // Unsigned: a stamp that went back gives a step beyond the longest.
    const uint64_t step_us = stamp_us - last_stamp_us_;
    const bool advanced = step_us >= kShortestStepUs && step_us <= kLongestStepUs;
    time_us_ += advanced ? step_us : period_us_;
  }
  last_stamp_us_ = stamp_us;
  return time_us_;
}

}  // namespace qm::pipeline
