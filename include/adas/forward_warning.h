#pragma once

#include "adas/export.h"

ADAS_BEGIN_C

/* Names the INI file whose section "warn" configures the forward warnings. It is read when the
 * forward channel starts; without it the built-in values hold. Any thread.
 * Returns 0, or -1 for a null path or one of more than 255 characters; of `path` at most 256 bytes
 * are read, so it need not end within them. */
ADAS_API int QmSetWarnConfPathName(const char* path);

ADAS_END_C
