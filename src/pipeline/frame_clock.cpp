#include "src/pipeline/frame_clock.h"

#include <algorithm>

namespace qm::pipeline {

uint64_t FrameClock::Advance(uint64_t stamp_us) {
  if (!started_) {
    started_ = true;
    time_us_ = std::min(stamp_us, kLatestStartUs);
  } else {
    const uint64_t step_us = stamp_us - last_stamp_us_;  // Meaningful only if it went on.
    followed_ = stamp_us > last_stamp_us_ && step_us >= kShortestStepUs;
    time_us_ += followed_ ? std::min(step_us, kLongestStepUs) : period_us_;
  }
  last_stamp_us_ = stamp_us;
  return time_us_;
}

}  // namespace qm::pipeline
