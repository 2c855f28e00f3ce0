// The lane detector as the rest of the algorithm layer sees it. It follows up to four lane lines
// on the forward camera's segmentation planes and reports them in the road record.
//
// There is one detector per process. Once it is initialised, everything here belongs to the
// forward channel's worker thread. The IMU and lane-keeping flags are in "adas/imu.h".
#pragma once

#include "src/common/geometry_types.h"
#include "src/common/road_info.h"

namespace qm::lane {

/// Reads the camera from the live settings and restarts the road geometry. Tracked lines stay, as
/// they should across a recalibration while driving.
void qmSecondRoadInit();

/// Lets the next frame take the road afresh, as the first after load does: no line, lane, curve
/// history or lane velocity of an earlier drive is carried on or reported. For a start of the
/// forward channel, before `qmSecondRoadInit`; in IMU mode the road then stays empty until the
/// IMU is ready.
void QmForgetRoad();

/// Leaves IMU mode; the host has to ask for it again after every re-initialisation.
void qmSecondRoadUninit();

/// Processes one frame of 256 x 128 planes, which stands for 0.12 s of driving. The frame count
/// comes from `qmGetParas`, the speed from `qmGetCanInfo`. The marking plane is cleaned in place.
void qmSecondRoadTrack(_DaxSegDataPointer* seg);

/// Writes the lines of the last frame into `out`. Fields of absent lines keep what they held.
void qmGetSecondLaneRoadInfo(__QM_ROAD_INFO* out);

/// Reads the camera again after the live settings have changed.
void QmReInitialVanishPt();

/// The vanishing point of the last frame's lines in working pixels; (0, 0) when there is none.
_QM_FLOAT_POINT QmGetVanishPoint2Tracking();

/// A threshold above 0.1 switches main-lane mode on, in which only the near road is looked at.
void QmSetLdwThresholdParas(float threshold);
void QmSetMainLaneFlag(int flag);
int QmGetMainLaneFlag();

/// The planes of the last frame; null before the first.
_DaxSegDataPointer* qmGetSegDataPointer();
void qmSetSegDataPointer(_DaxSegDataPointer* seg);

/// While this flag is set the planes are not read, and the last frame's points are used again.
void QmSetFlagImageProcessLane(int flag);
int QmGetFlagImageProcessLane();

/// 1 when both main lines are present: now, and when the road record was last written.
int QmHaveLeftAndRightLane();
int QmGetLaneSuccessFlag();

/// 1 when the road's vanishing point lies so far to one side that the vehicle is changing lanes.
int QmChangeLane();

/// 1 while the road counts as curved.
int QmGetArcOrLineFlag();

/// The plane row at which a pedestrian crossing begins; 0 without one.
int QmGetZebraCrossFlag();

}  // namespace qm::lane
