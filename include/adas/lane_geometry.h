/* The lane detector's camera models and fits, for a host that works with the forward camera's
 * geometry itself. The lane detector does not call them.
 *
 * Road points are in millimetres: X to the right, Y ahead, on the road below the camera. Image
 * points are in pixels of the 640 x 360 working image, or of the 1280 x 720 source image where a
 * comment says so. Matrices are 3 x 3, row-major: nine floats, 36 bytes.
 *
 * An entry that fails inside returns -1, or (0, 0) for a point, or leaves its outputs as they were.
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
 * Here these are the entries that take no matrix, which work on the lane detector's state; before
 * the channel's first start that is the state as it was loaded, and gives nothing of use. Those
 * that take matrices, and the residuals and Jacobians, touch no such state and are re-entrant. */
#pragma once

#include <stdint.h>

#include "adas/export.h"
#include "adas/geometry.h"

ADAS_BEGIN_C

/* ---- The vanishing-point camera model ---- */

/* Takes every lane marking of the last frame with 10 points or more that spans 60 pixels, and
 * makes their common point the detector's vanishing point, unless its row lies more than 25 pixels
 * from the calibrated one. */
ADAS_API void DaxGetVanishPointFromSourceImage(void);

/* The source pixel of a road point, seen through the detector's camera model. */
ADAS_API _QM_POINT DaxGetWorldtoImgPtFromVanishPoint(_QM_POINT road_mm);

/* Between the image and the road for a camera at `translation_m` (metres; the third entry is the
 * height above the road) whose axes `camera_to_road` turns into road axes. `camera_matrix` is in
 * source pixels. The first takes a working pixel and returns -1 for a point on or above the
 * horizon; the second writes a source pixel. Both read 36, 12 and 36 bytes and write one point
 * (8 bytes); both return -1 for a null argument, else 0. */
ADAS_API int QmImgPt2WPt(_QM_POINT image, const float camera_to_road[9],
                         const float translation_m[3], const float camera_matrix[9],
                         _QM_POINT* road_mm);
ADAS_API int QmWPt2ImgPt(_QM_POINT road_mm, const float camera_to_road[9],
                         const float translation_m[3], const float camera_matrix[9],
                         _QM_POINT* image);

/* The camera-to-road matrix of a camera that has pitched so far that its vanishing point moved
 * from `reference` to `current` (working pixels); yaw and roll are left out. Reads and writes 36
 * bytes; nothing for a null argument. */
ADAS_API void QmGetCameraPosition(const float camera_matrix[9], _QM_FLOAT_POINT current,
                                  _QM_POINT reference, float camera_to_road[9]);

/* Gives the detector's camera model the pitch that moved the calibrated vanishing point to the
 * detector's present one. */
ADAS_API void DaxUpDateCameraParas(void);

/* ---- The IMU-aided fit ---- */

/* Gives the IMU-aided lane tracking the present camera matrix without restarting it. Returns 0. */
ADAS_API int QmGetRadiusAndIntercepImu(void);

/* The point groups of an IMU-aided fit of every slot, about 150 KB, which the library holds.
 * Create takes the memory (`memory` is not used) and returns 0, or -1 when there is none; reset and
 * delete keep it. The object and its groups are null until created. */
ADAS_API int qmImuArcFitCreate(uint8_t* memory);
ADAS_API void qmImuArcFitReset(void);
ADAS_API void qmImuArcFitDelete(void);
ADAS_API void* qmGetArcFitImuObj(void);
ADAS_API void* qmGetArcImuWorkMem(void);

/* Residuals and Jacobians of further road models for the single-precision minimiser. `data` is the
 * lane tracking's own record, which only the library builds. The Jacobian is column-major: the
 * derivative of residual i by parameter j is at j * m + i. They read n floats of `parameters` and
 * write m floats (4 m bytes) of residuals, or of the n * m floats (4 n m bytes) of a Jacobian only
 * those that can be non-zero, so that the caller clears it first (jacCostFuncImu clears it
 * itself). n and m are the parameter and residual counts of the model that `data` gives; for other
 * counts, or a null pointer (`user_break` excepted, which is not read), they write nothing. A host
 * has no such record: given a null `data` it gets nothing written, and any other pointer is read as
 * that record.
 *   _init_double:  curvature, pitch, yaw and the lanes' offsets
 *   _imu:          curvature, the three angles with the tilt as their prior, height, offsets
 *   _imu_gravity:  curvature, pitch, yaw, height and offsets, unweighted priors */
ADAS_API void objectErrorFunction_init_double(const float* parameters, int m, const void* data,
                                              float* residuals, int* user_break);
ADAS_API void objectErrorFunctionComputeJacobianMatrix_init_double(const float* parameters, int n,
                                                                   int m, const void* data,
                                                                   float* jacobian);
ADAS_API void objectErrorFunction_imu(const float* parameters, int m, const void* data,
                                      float* residuals, int* user_break);
ADAS_API void objectErrorFunctionComputeJacobianMatrix_imu(const float* parameters, int n, int m,
                                                           const void* data, float* jacobian);
ADAS_API void objectErrorFunction_imu_gravity(const float* parameters, int m, const void* data,
                                              float* residuals, int* user_break);
ADAS_API void objectErrorFunctionComputeJacobianMatrix_imu_gravity(const float* parameters, int n,
                                                                   int m, const void* data,
                                                                   float* jacobian);
/* The Jacobian of the _imu model for a curvature weight of 50; it clears `jacobian` first. */
ADAS_API void jacCostFuncImu(const float* parameters, float* jacobian, int n, int m,
                             const void* data);

/* ---- Lane scores ---- */

/* Scores the lines of the road as the detector holds it, as the detector's own scoring would but
 * without the IMU's rules; then, when both main lines are there, holds both at 0.5 unless the lane
 * is 2.9 to 3.9 m wide. */
ADAS_API void QmAnalysisLaneScorefFromOptiLane(void);

/* ---- Lane point groups ---- */

/* Joins the markings of the last frame that lie along one of its fitted arcs into one slot. */
ADAS_API void QmArcConnectOptimizationPt(void);

ADAS_END_C
