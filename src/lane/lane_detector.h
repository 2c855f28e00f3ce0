// The lane detector as the rest of the algorithm layer sees it. It follows up to four lane lines
// on the forward camera's segmentation planes and reports them in the road record.
//
// There is one detector per process, part of the forward state: everything here runs under the
// forward state's lock, on the forward channel's worker within its stages or between two frames on
// another thread. The IMU and lane-keeping flags are in "adas/imu.h".
#pragma once

#include "src/common/forward_state.h"
#include "src/common/geometry_types.h"
#include "src/common/road_info.h"

namespace qm::lane {

/// Reads the camera from the live settings and restarts the road geometry. Tracked lines stay, as
/// they should across a recalibration while driving.
void qmSecondRoadInit() ADAS_REQUIRES(g_forward_state_mutex);

/// Lets the next frame take the road afresh, as the first after load does: no line, lane, curve
/// history or lane velocity of an earlier drive is carried on or reported. For a start of the
/// forward channel, before `qmSecondRoadInit`; in IMU mode the road then stays empty until the
/// IMU is ready.
void QmForgetRoad() ADAS_REQUIRES(g_forward_state_mutex);

/// Leaves IMU mode; the host has to ask for it again after every re-initialisation.
void qmSecondRoadUninit() ADAS_REQUIRES(g_forward_state_mutex);

/// Processes one frame of 256 x 128 planes, which stands for the channel's time since the frame
/// analysed before (`TrackingStepS`). The frame count comes from `qmGetParas`, the speed from the
/// calling worker's `qmGetCanInfo`, and is kept as the last frame's. The marking plane is cleaned
/// in place.
void qmSecondRoadTrack(_DaxSegDataPointer* seg) ADAS_REQUIRES(g_forward_state_mutex);

/// Writes the lines of the last frame into `out`. Fields of absent lines keep what they held.
void qmGetSecondLaneRoadInfo(__QM_ROAD_INFO* out) ADAS_REQUIRES(g_forward_state_mutex);

/// Reads the camera again after the live settings have changed.
void QmReInitialVanishPt() ADAS_REQUIRES(g_forward_state_mutex);

/// The vanishing point of the last frame's lines in working pixels; (0, 0) when there is none.
_QM_FLOAT_POINT QmGetVanishPoint2Tracking() ADAS_REQUIRES(g_forward_state_mutex);

/// A threshold above 0.1 switches main-lane mode on, in which only the near road is looked at.
void QmSetLdwThresholdParas(float threshold) ADAS_REQUIRES(g_forward_state_mutex);
void QmSetMainLaneFlag(int flag) ADAS_REQUIRES(g_forward_state_mutex);
int QmGetMainLaneFlag() ADAS_REQUIRES(g_forward_state_mutex);

/// The planes of the last frame; null before the first.
_DaxSegDataPointer* qmGetSegDataPointer() ADAS_REQUIRES(g_forward_state_mutex);
void qmSetSegDataPointer(_DaxSegDataPointer* seg) ADAS_REQUIRES(g_forward_state_mutex);

/// While this flag is set the planes are not read, and the last frame's points are used again.
void QmSetFlagImageProcessLane(int flag) ADAS_REQUIRES(g_forward_state_mutex);
int QmGetFlagImageProcessLane() ADAS_REQUIRES(g_forward_state_mutex);

/// 1 when both main lines are present: now, and when the road record was last written.
int QmHaveLeftAndRightLane() ADAS_REQUIRES(g_forward_state_mutex);
int QmGetLaneSuccessFlag() ADAS_REQUIRES(g_forward_state_mutex);

/// 1 when the road's vanishing point lies so far to one side that the vehicle is changing lanes.
int QmChangeLane() ADAS_REQUIRES(g_forward_state_mutex);

/// 1 while the road counts as curved.
int QmGetArcOrLineFlag() ADAS_REQUIRES(g_forward_state_mutex);

/// The plane row at which a pedestrian crossing begins; 0 without one.
int QmGetZebraCrossFlag() ADAS_REQUIRES(g_forward_state_mutex);

}  // namespace qm::lane
