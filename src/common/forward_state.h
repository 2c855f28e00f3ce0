// The records that lane detection, forward tracking and the forward warnings share.
//
// Those handed out by pointer have no lock of their own. They belong to the forward channel's
// worker; the pipeline keeps the host's calibration calls out while a frame is in the stages.
#pragma once

#include "src/common/detect_data.h"
#include "src/common/road_info.h"
#include "src/common/settings.h"

namespace qm {

/// The current camera and vehicle geometry. Tracking refines its vanishing point in place.
[[nodiscard]] _QM_SETTINGS* qmGetSettings();
void qmSetSettings(const _QM_SETTINGS* settings);

/// The warning module's copy, as last loaded or calibrated. Any thread. -1 for null, else 0.
int QmGetSettings(_QM_SETTINGS* out);
int QmSetSettings(const _QM_SETTINGS* in);

/// The detections of the frame in hand, for the forward and the blind-spot tracker.
[[nodiscard]] _QM_PARAS* qmGetParas();
[[nodiscard]] _QM_PARAS* qmGetParasBSD();

/// The lanes of the frame in hand.
[[nodiscard]] __QM_ROAD_INFO* qm_get_roadinfo();

}  // namespace qm
