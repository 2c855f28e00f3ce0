// The grey images of the forward point tracking, as a host would feed them. C++ only.

#pragma once

#include "adas/detections.h"
#include "adas/export.h"

ADAS_BEGIN_C

/* Stores the frame's grey working image, 640 x 360 bytes (230,400) at `frame->pGrayImage`, as the
 * point tracking's current image; the current one becomes the previous one and the image count
 * grows by one. Read them back through QmGetKLTCurImagePtr and QmGetKLTPreImagePtr. The library
 * itself never reads them.
 * Does nothing for a null frame or a frame without an image, nor while the images are released:
 * they exist only while the forward tracking runs, from the forward channel's start (without a
 * settings file, from its first calibration) to its stop or to QmUnInitalTracker
 * ("adas/forward_steps.h"). It waits for the frame that the forward channel's worker has in hand,
 * so any thread may call it. */
ADAS_API void QmUpDateImage(const qm::_QM_PARAS* frame);

ADAS_END_C
