// The records that lane detection, forward tracking and the forward warnings share.
//
// The forward state's lock guards them: the forward channel's worker holds it while a frame goes
// through the forward stages, and whatever reads or changes that state from elsewhere (a host's
// entry, a calibration, a start or stop) takes it between two frames. Clang checks that every
// accessor is called with it held; what a pointer shows is the caller's only while it holds it.
#pragma once

#include "src/common/detect_data.h"
#include "src/common/mutex.h"
#include "src/common/road_info.h"
#include "src/common/settings.h"

namespace qm {

/// The forward state's lock. Whoever holds it waits for nothing but the short locks of records of
/// their own (the inertial state's, the warning configuration's, and those of the `Guarded` records
/// such as the warning module's copy of the settings and the CAN record), which never wait for this
/// one; a forward calibration's lock and a channel's start and stop are taken before it, never
/// under it. Nobody sleeps under it: a calibration's or a save's pause for the flash runs outside.
extern Mutex g_forward_state_mutex;

/// The live camera and vehicle settings: the current geometry. Tracking refines its vanishing
/// point in place, a calibration installs new ones, the camera-learning aids change them. Under
/// the forward state's lock only, and what the pointer shows only while it is held.
[[nodiscard]] _QM_SETTINGS* qmGetSettings() ADAS_REQUIRES(g_forward_state_mutex);
void qmSetSettings(const _QM_SETTINGS* settings) ADAS_REQUIRES(g_forward_state_mutex);

/// The warning module's copy, as last loaded or calibrated. Any thread. -1 for null, else 0.
int QmGetSettings(_QM_SETTINGS* out);
int QmSetSettings(const _QM_SETTINGS* in);

/// The detections of the frame in hand, for the forward tracker.
[[nodiscard]] _QM_PARAS* qmGetParas() ADAS_REQUIRES(g_forward_state_mutex);
/// The same for the blind-spot tracker, on the blind-spot channels' workers.
[[nodiscard]] _QM_PARAS* qmGetParasBSD();

/// The channel's time since the forward frame analysed before the one in hand, s: the step that the
/// forward and the lane tracking move their filters on by (`TrackingStepTimer`).
[[nodiscard]] float TrackingStepS() ADAS_REQUIRES(g_forward_state_mutex);
/// The next frame's step is the tuned one: the tracking starts afresh.
void RestartTrackingSteps() ADAS_REQUIRES(g_forward_state_mutex);

/// The lanes of the frame in hand.
[[nodiscard]] __QM_ROAD_INFO* qm_get_roadinfo() ADAS_REQUIRES(g_forward_state_mutex);

}  // namespace qm
