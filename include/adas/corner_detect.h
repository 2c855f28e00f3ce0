/* Strong corners of an image, for hosts that help an operator to pick calibration points. */
#pragma once

#include "adas/export.h"
#include "adas/geometry.h"

#define QM_MAX_DETECTED_CORNERS 140

struct _IplImage; /* OpenCV's image header */

ADAS_BEGIN_C

/* Finds the corners of a grey 8-bit image, or of its region of interest, the strongest first, and
 * writes their number and up to QM_MAX_DETECTED_CORNERS of them (1,120 bytes). Any thread.
 * Returns 0, or -1, writing nothing, for a null argument or an image of another kind: a header
 * other than OpenCV's IplImage, other than one channel of 8-bit unsigned pixels, without pixels,
 * with rows of fewer than `width` bytes or more rows than `imageSize` bytes hold, with a region
 * outside the image, or smaller than 27 x 27 pixels (the refinement's reach). */
ADAS_API int QmCornerDetect(const struct _IplImage* image, _QM_POINT out[QM_MAX_DETECTED_CORNERS],
                            int* count);

ADAS_END_C
