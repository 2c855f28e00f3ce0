/*
 * Judges each frame against the one before it only, replacing the remembered stamp and count on
 * every call, also when the frame is dropped.
 */
#include "src/pipeline/frame_identity.h"

namespace qm::pipeline {

bool FrameIdentity::IsOfferedAgain(uint64_t stamp_us, uint64_t count) {
  const bool same_stamp = offered_before_ && stamp_us == last_stamp_us_;
  const bool same_count = offered_before_ && count == last_count_;
  const bool after_recount = last_was_recount_;
  offered_before_ = true;
  last_stamp_us_ = stamp_us;
  last_count_ = count;
  last_was_recount_ = false;
  recount_was_new_ = false;
  if (!same_stamp) stamp_repeats_ = 0;
  if (!same_count) count_repeats_ = 0;
  if (!same_stamp) return false;

  const bool by_stamp =
      stamp_us != 0 && stamp_repeats_ < (same_count ? kMostRepeats : kMostRecounts);
  const bool by_count = same_count && count != 0 && count_repeats_ < kMostRepeats;
  if (!by_stamp && !by_count) {
    // Stamp 500 with counts 1, 2, 3: the first is new, the second is taken for a recount, and the
    // third is new and sets this flag, as the one recount allowed is spent.
    recount_was_new_ = after_recount && !same_count;
    return false;
  }
  // Both run on, so that a count which stands still with the stamp has had its repeats too.
  if (stamp_repeats_ < kMostRepeats) ++stamp_repeats_;
  if (same_count && count_repeats_ < kMostRepeats) ++count_repeats_;
  last_was_recount_ = !same_count;
  return true;
}

}  // namespace qm::pipeline
