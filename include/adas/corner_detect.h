/* Strong corners of an image, for hosts that help an operator to pick calibration points. */
#pragma once

#include "adas/export.h"
#include "adas/geometry.h"

#define QM_MAX_DETECTED_CORNERS 140

struct _IplImage; /* OpenCV's image header */

ADAS_BEGIN_C

/* Finds the corners of a grey 8-bit image, the strongest first. Any thread.
 * Returns 0, or -1 for a null argument or an image of another kind. */
ADAS_API int QmCornerDetect(const struct _IplImage* image, _QM_POINT out[QM_MAX_DETECTED_CORNERS],
                            int* count);

ADAS_END_C
