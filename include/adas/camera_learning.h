/* Aids that learn the forward camera's mounting from the lane lines while the vehicle drives.
 *
 * Each call of a learning entry samples the frame tracked last, at the speed that came with that
 * frame, so call it once per frame: from a callback of the forward channel, or from another thread
 * once the frame has been delivered; both learn alike. The three share their sample buffers, so
 * run one of them at a time. Given a null output, an entry writes through none of them and takes no
 * sample. An entry that fails inside returns -1 or does nothing.
 *
 * Threads (alike in "adas/forward_helpers.h", "adas/lane_geometry.h" and "adas/camera_learning.h").
 * An entry that reads or changes the state of the lane detector, of the forward tracking or of the
 * live camera settings waits for the frame that the forward channel's worker has in hand and runs
 * between two frames, under the lock that the forward stages run under, so any thread may call it.
 * What it sees is the state after the last frame tracked:
 * - from within a callback of the forward channel (on its worker, between two frames) that is the
 *   frame being delivered, and what a returned pointer shows holds still until the callback
 *   returns;
 * - from another thread while the forward channel runs, the next frame may already be under way;
 * - while no forward channel runs, what the last run left, or the values stated below before any.
 * Here that is every entry: they read the lane detector's state, and the heading entries change
 * the live settings. */
#pragma once

#include "adas/export.h"
#include "adas/geometry.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Heading. 500 frames at `min_speed_kmh` or more give the vanishing point, 500 more the camera's
 * yaw on the vehicle; both go into the live settings. Returns the progress, 0 to 100. */
ADAS_API void QmInitalSelfLearningHeadingAngle(void);
ADAS_API int QmStartSelfLearningHeadingAngle(float min_speed_kmh);
ADAS_API void QmUnInitalSelfLearningHeadingAngle(void);

/* The vanishing point (640 x 360 image) and, once it has been learnt, the heading in radians. */
ADAS_API void QmGetCriticalParams(_QM_POINT* vanishing, float* heading_rad);

/* Height. After 1,000 frames at 40 km/h or more, returns 1 with the height at which the lanes seen
 * are 3.4 m wide and the mean vanishing point (1280 x 720 image). Until then it returns 0 and
 * writes only `samples`. The next sample starts a new round. */
ADAS_API int QmSelfLearnCameraHeight(int* height_mm, int* samples, _QM_FLOAT_POINT* vanishing);

/* Position check. The first call samples a frame at 60 km/h or more. Once 1,000 are held, and until
 * the next sample starts a new round, the second reports what most of them showed; else 0 and 0.
 *   height:  0 right, 1 lanes look too narrow, 2 too wide
 *   lateral: 0 right, 1 the vanishing point lies left of the calibrated one, 2 right of it */
ADAS_API void QmCameraPositionStatusBuffer(void);
ADAS_API void QmGetCameraPositionStatus(int* height, int* lateral);

#ifdef __cplusplus
}
#endif
