/* Steps of the forward tracking that its own frame procedure leaves out, for a host: halving the
 * frame's detection boxes, the point tracking's corner mask, and releasing the point tracking's
 * images. Like the entries of "adas/forward_helpers.h" that read or change the forward tracking's
 * state, each waits for the frame that the forward channel's worker has in hand, so any thread may
 * call them, a callback of the forward channel too; what they change is the state left by the last
 * frame tracked. None of them takes an argument or fails. */
#pragma once

#include "adas/export.h"

ADAS_BEGIN_C

/* Halves the four box edges of every detection of the forward frame last tracked, for a detector
 * that gives camera pixels. The forward channel writes that frame's record anew, in working
 * pixels, before tracking each one, so the library never needs this. */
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
