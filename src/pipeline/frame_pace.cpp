/*
 * Compares frames with a due point that moves only in Taken, so a frame judged due but not
 * analysed changes nothing.
 */
#include "src/pipeline/frame_pace.h"

namespace qm::pipeline {

bool FramePace::IsDue(uint64_t time_us) const {
  return step_us_ == 0 || !started_ || time_us + EarlyUs() >= due_us_;
}

void FramePace::Taken(uint64_t time_us) {
  if (step_us_ == 0) return;
  const bool behind = !started_ || time_us > due_us_ + step_us_;
  due_us_ = (behind ? time_us : due_us_) + step_us_;
  started_ = true;
}

}  // namespace qm::pipeline
