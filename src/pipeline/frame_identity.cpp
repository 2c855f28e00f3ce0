#include "src/pipeline/frame_identity.h"

namespace qm::pipeline {

bool FrameIdentity::IsOfferedAgain(uint64_t stamp_us, uint64_t count) {
  const bool same_stamp = offered_before_ && stamp_us == last_stamp_us_;
  const bool same_count = offered_before_ && count == last_count_;
  offered_before_ = true;
  last_stamp_us_ = stamp_us;
  last_count_ = count;
  if (!same_stamp) stamp_repeats_ = 0;
  if (!same_count) count_repeats_ = 0;
  if (!same_stamp) return false;

  const bool by_stamp =
      stamp_us != 0 && stamp_repeats_ < (same_count ? kMostRepeats : kMostRecounts);
  const bool by_count = same_count && count != 0 && count_repeats_ < kMostRepeats;
  if (!by_stamp && !by_count) return false;
  // Both run on, so that a count which stands still with the stamp has had its repeats too.
  if (stamp_repeats_ < kMostRepeats) ++stamp_repeats_;
  if (same_count && count_repeats_ < kMostRepeats) ++count_repeats_;
  return true;
}

}  // namespace qm::pipeline
