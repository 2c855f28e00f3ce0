#pragma once

#include <mutex>

#include "src/common/no_throw.h"
#include "src/forward/forward_tracking.h"

/// How the host's entries of the forward tracking reach its state: between two forward frames,
/// under the lock that the forward worker tracks each frame under and that its start, stop and
/// recalibration take. A frame's stages hold it for milliseconds, and these entries for less; a
/// callback of the forward channel runs without it. Any thread.
namespace qm::forward {

/// Runs `work` under that lock and returns its result. No exception leaves; it gives `failure`
/// instead.
template <typename Result, typename Work>
Result BetweenFrames(const char* name, Result failure, Work work) noexcept {
  Result result = failure;
  NoThrow(name, [&] {
    const std::lock_guard lock(ForwardStateMutex());
    result = work();
    return 0;
  });
  return result;
}

template <typename Work>
void BetweenFrames(const char* name, Work work) noexcept {
  BetweenFrames(name, 0, [&work] {
    work();
    return 0;
  });
}

}  // namespace qm::forward
