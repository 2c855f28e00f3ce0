/* Brightness and colour balance between the four surround cameras.
 *
 * Neighbouring cameras are compared on a square patch of ground at each corner of the vehicle.
 * Once the surround view has a calibration, call QmCalYUVInitrGpuInitTable; then for each set of
 * frames QmCalBirghtGpu_pre, QmCalBirghtGpu and QmCalBirghtGpu_post. Despite the names it all runs
 * on the CPU. Call from one thread at a time, and not while the surround view is being set up.
 *
 * Lengths are mm. Frames are 1280 x 720 NV12, 1,382,400 bytes each. Cameras are numbered 0 left,
 * 1 front, 2 right and 3 rear; ring positions 0 front, 1 right, 2 rear and 3 left. Side 0 is the
 * patch that a camera shares with the one before it in the ring, side 1 with the one after it.
 *
 * A null argument, or a camera, ring position or side outside these, is refused: the call does
 * nothing, and what returns an int returns 0 as always, so a refused call leaves the statistics
 * and the corrections as they were. Any sizes are taken; whatever geometry they make, the patches
 * stay inside the frames. */
#pragma once

#include <stdint.h>

#include "adas/export.h"
#include "adas/geometry.h"

ADAS_BEGIN_C

/** `ratio` is a patch's side in vehicle widths. Only the first call locates the patches in the
 * frames; a later geometry or calibration does not move them. Returns 0. */
ADAS_API double QmCalYUVInitrGpuInitTable(float view_width, float car_width, float car_length,
                                          float ratio);

/** Clears the statistics. Returns 0, as do the next two. */
ADAS_API int QmCalBirghtGpu_pre(float view_width, float car_width, float car_length, float ratio,
                                const char* left, const char* rear, const char* right,
                                const char* front);

/** Adds these frames' patches to the statistics, on two threads that end with the call. */
ADAS_API int QmCalBirghtGpu(int* unused, const char* left, const char* rear, const char* right,
                            const char* front);

/** Moves twelve corrections (48 bytes), which the caller keeps, towards 128 x (gain - 1), within
 * -50 to 50: Y, then U, then V, each for front, rear, left and right. An empty patch leaves them
 * alone. */
ADAS_API int QmCalBirghtGpu_post(int* corrections);

/* ---- The steps of the above. A patch is at most 100 x 100 pixels of the 640 x 720 view: a
 * larger width or height is cut to 100. ---- */

/** Locates one patch in one camera's frame. */
ADAS_API void QmCalYUVInitrGpu(int first_row, int first_column, int width, int height, int camera,
                               int (*unused_sums)[8], int* unused_counts, int unused_ring,
                               int side);
/** Adds a located patch to entry 2 x ring + side of the Y, U and V sums and of the counts: `sums`
 * is three pointers to 8 ints (32 bytes) each, `counts` 8 ints. */
ADAS_API void QmCalYUVRealTimerGpu(int unused_row, int unused_column, int width, int height,
                                   int camera, int** sums, int* counts, int ring, int side);
/** Adds that side's patch of every camera to the statistics. */
ADAS_API void QmCalYUVRealTimer_Thread(int side);

/* ---- Conversions ---- */

/** Between the 640 x 720 view and the ground, at the view width last given. */
ADAS_API _QM_FLOAT_POINT QmBigViewImgToWorld720_0(_QM_POINT pixel);
ADAS_API _QM_FLOAT_POINT QmWorldToImg720_0(_QM_FLOAT_POINT ground);
/** The same at a fixed 18.75 a pixel, from (-1000, 1125). */
ADAS_API _QM_FLOAT_POINT QmBigViewImgToWorld720_0rGpu(_QM_POINT pixel);

/** Results are whole numbers from 0 to 255. Nothing is written when an output is null. */
ADAS_API void yuvToBgrGpu(float y, float u, float v, float* b, float* g, float* r);
ADAS_API void bgrToYuvrGpu(float b, float g, float r, float* y, float* u, float* v);

ADAS_END_C
