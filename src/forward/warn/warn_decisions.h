#pragma once

#include "src/common/detect_data.h"
#include "src/common/forward_records.h"
#include "src/common/road_info.h"
#include "src/common/vehicle_signals.h"
#include "src/forward/warn/lane_departure.h"

/// Turns one forward frame into the lane-departure, headway, collision, pedestrian and crosswalk
/// warnings. Forward worker thread only. The record accessors give 0, or -1 for a null argument.
namespace qm::forward {

/// Decides the warnings of `frame`; fetch them with `QmGetWarnEventInfo` and `QmGetWarnOutput`.
/// The main target's `fTtc` is replaced by the time that the collision warning used.
/// Returns -1, changing nothing, for a null argument or a frame that is not valid.
int QmWarnEventDetect(const _QM_CAN_INFO_512* can, out_info* frame, const __QM_ROAD_INFO* road);

/// Forgets every frame judged so far, as the forward channel does at its start: the lane-departure
/// histories and hold, the closing speeds, the headway samples and the last records. Called by the
/// starting thread under the forward state's lock, which the worker holds for each frame's
/// decisions, before the channel takes its first frame.
void QmResetWarnState();

/// Forgets the closing speeds and headway samples of the targets judged so far, when the forward
/// tracking starts again and numbers its targets anew: a new target must not be judged by those of
/// the one that had its number before. Under the forward state's lock.
void QmForgetTargets();

int QmGetWarnEventInfo(_WARN_EVENT_INFO_* event);
int QmSetWarnEventInfo(const _WARN_EVENT_INFO_* event);
int QmGetWarnOutput(_QmWarnInfo_* output);
int QmSetWarnOutput(const _QmWarnInfo_* output);

/// The lane-departure statuses of the frames judged with the warning on, oldest first: their
/// number (at most `DepartureDetector::kStatusHistory`) and the history that holds them.
int QmGetStatusCouners();
const QmDriveStatus* QmGetVehicleStatusBuffer();

/// Index of the frame's first crosswalk, or -1.
int qmFindCrossWalkAllObj(const out_info* frame);

/// Index of the frame's first person within 10 m ahead and to the side, or -1.
int qmFindPersonObj(const out_info* frame);

}  // namespace qm::forward
