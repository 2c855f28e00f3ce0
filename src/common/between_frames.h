#pragma once

#include "src/common/forward_state.h"
#include "src/common/no_throw.h"

/// How the host's entries of the lanes, the forward tracking and the camera learning reach their
/// state: between two forward frames, under the forward state's lock, which the forward worker
/// tracks each frame under and which its start, stop and recalibration take. A frame's stages hold
/// it for milliseconds, and these entries for less; a callback of the forward channel runs without
/// it. Any thread.
namespace qm {

/// Runs `work` under that lock and returns its result. No exception leaves; it gives `failure`
/// instead.
template <typename Result, typename Work>
Result BetweenFrames(const char* name, Result failure, Work work) noexcept
    ADAS_EXCLUDES(g_forward_state_mutex) {
  Result result = failure;
  NoThrow(name, [&] {
    const MutexLock lock(g_forward_state_mutex);
    result = work();
    return 0;
  });
  return result;
}

template <typename Work>
void BetweenFrames(const char* name, Work work) noexcept ADAS_EXCLUDES(g_forward_state_mutex) {
  BetweenFrames(name, 0, [&work]() ADAS_REQUIRES(g_forward_state_mutex) {
    work();
    return 0;
  });
}

}  // namespace qm
