#pragma once

#include "src/common/forward_records.h"
#include "src/common/forward_state.h"

/// The forward tracking core: turns each frame's detections into tracked objects with distance,
/// speed and time to collision, and picks the main target that the warnings watch.
///
/// There is one core per process, part of the forward state. It reads its input through
/// `qmGetParas`, `qmGetCanInfo`, `qmGetSettings` and `qm_get_roadinfo`, and runs on the forward
/// channel's worker thread; start, stop and the host's entries may come from another thread
/// between two frames. All of it is under the forward state's lock.
namespace qm::forward {

struct __AD_DATA_BUS;

/// The bus that the track stage hands to the functions below.
extern __AD_DATA_BUS gQmDataBus ADAS_GUARDED_BY(g_forward_state_mutex);

/// Held while a frame goes through the forward channel's stages, and by whatever else starts,
/// stops or resets this core, the lanes or the warnings between two frames: the pipeline runs its
/// forward stages under it. The host's entries that read or change their state take it as well.
/// It is the forward state's lock of "src/common/forward_state.h".
[[nodiscard]] Mutex& ForwardStateMutex() ADAS_RETURN_CAPABILITY(g_forward_state_mutex);

/// Most records that one frame can yield: every group, every traffic sign and one crosswalk.
constexpr int kMaxOutputObjects = 64 + 32 + 1;

/// Allocates the pools, attaches `bus` to them and starts the ego state from the current settings.
/// Returns 0, or -1 when memory runs out; the core then stays unusable.
[[nodiscard]] int adInit(__AD_DATA_BUS* bus) ADAS_REQUIRES(g_forward_state_mutex);

/// Releases all that `adInit` acquired. Harmless when the core is not running.
void adUnInit(__AD_DATA_BUS* bus) ADAS_REQUIRES(g_forward_state_mutex);

/// Forgets every object and restarts the ego state, as is needed after a calibration, and the
/// warnings' memory of the targets, whose numbers start again.
void qmReInit(__AD_DATA_BUS* bus) ADAS_REQUIRES(g_forward_state_mutex);

/// The bus of the last frame tracked; null before the first and after `adUnInit`.
__AD_DATA_BUS* QmGetBusDataPtr() ADAS_REQUIRES(g_forward_state_mutex);

/// Tracks one frame. The input block must be filled and the lane detector must have run.
void adMainProc(__AD_DATA_BUS* bus) ADAS_REQUIRES(g_forward_state_mutex);

/// Writes the frame's objects, main target first, and returns their number. `objects` has room for
/// `kMaxOutputObjects`. A frame that arrived out of order yields none.
int qmSetGroupInfo(__AD_DATA_BUS* bus, _AD_OBJECT_DETECT* objects)
    ADAS_REQUIRES(g_forward_state_mutex);

}  // namespace qm::forward
