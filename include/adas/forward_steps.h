/* Steps of the forward tracking that its own frame procedure leaves out, for a host: halving the
 * frame's detection boxes, the point tracking's corner mask, and releasing the point tracking's
 * images. The forward tracking belongs to the forward channel's worker thread, and these change
 * its records: call them while no forward channel runs. QmUnInitalTracker may also come from the
 * thread that feeds the point tracking its images ("adas/forward_images.h"), but, like that
 * feeding, it races with the forward tracking's start and stop on the worker thread, which make
 * and release those images. None of them takes an argument or fails. */
#pragma once

#include "adas/export.h"

ADAS_BEGIN_C

/* Halves the four box edges of every detection of the forward frame in hand, for a detector
 * that gives camera pixels. The forward channel writes that frame anew, in working pixels, before
 * tracking each one, so the library never needs this. */
ADAS_API void QmProcessObjectBox(void);

/* Clears the point tracking's corner mask and, unless the main target holds all the point tracks
 * it can, lists its box, inside the working image, as the one region where new corners are
 * wanted. The library reads neither, since no point-flow engine is attached. Does nothing before
 * the forward tracking's first frame or after it stops. */
ADAS_API void QmGetMaskImage(void);

/* Releases the point tracking's grey images and corner mask until the forward tracking next
 * starts: QmGetKLTCurImagePtr and QmGetKLTPreImagePtr then give null, the pointers they gave
 * before are no longer valid, and QmUpDateImage does nothing. Harmless when they are released. */
ADAS_API void QmUnInitalTracker(void);

ADAS_END_C
