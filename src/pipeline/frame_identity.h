// Which frames a host hands over a second time.
#pragma once

#include <cstdint>

namespace qm::pipeline {

/// Tells a capture that the host offers again from a new one. A capture carries its stamp, so a
/// frame is the one offered just before only when its stamp is the very same; a stamp that moved
/// at all, by any step, makes it a new frame whatever its count. Under the same stamp:
/// - with the same count (0 included), the frame is the same capture, for up to `kMostRepeats`
///   frames in a row;
/// - with another count, it is the capture handed over once more by a host that counts its
///   hand-overs, for `kMostRecounts` frame in a row: more frames under one stamp with counts
///   that move are a host clock that stands still, and new frames.
/// A stamp that stands still for longer says no more than a stamp of 0. With such a stamp the count
/// decides: the same non-zero count is the same capture, up to `kMostRepeats` frames in a row,
/// after which the count too tells nothing and every frame is new.
///
/// A frame taken for one offered again is dropped unseen, and moves no clock, unless it proves to
/// have been new: see `RecountWasNew`. Used by the channel's intake only, under its lock; restarted
/// with the channel.
class FrameIdentity {
 public:
  /// More than a host hands one capture over, and few enough that a host which keeps neither its
  /// stamp nor its count loses only these few frames.
  static constexpr uint32_t kMostRepeats = 4;
  /// A host hands a capture over twice at most; so a stopped host clock costs one frame.
  static constexpr uint32_t kMostRecounts = 1;

  /// True when the frame stamped `stamp_us` and counted `count` is the one offered just before.
  [[nodiscard]] bool IsOfferedAgain(uint64_t stamp_us, uint64_t count);
  /// True when the frame just judged new stands under the stamp of one taken for a recount just
  /// before it: the stamp has stood for one more frame whose count moved, so the host's clock stood
  /// still, and that frame too was new. It came in its time, which the caller's clock should count.
  [[nodiscard]] bool RecountWasNew() const { return recount_was_new_; }

 private:
  bool offered_before_ = false;
  uint64_t last_stamp_us_ = 0;
  uint64_t last_count_ = 0;
  uint32_t stamp_repeats_ = 0;     // Frames in a row taken for offered again under the last stamp.
  uint32_t count_repeats_ = 0;     // The same, under the last count.
  bool last_was_recount_ = false;  // The last frame was taken for a recount.
  bool recount_was_new_ = false;
};

}  // namespace qm::pipeline
