/* Numbers in packed decimal digits, two to a byte, the most significant first. Any thread. */
#pragma once

#include <stdint.h>

#include "adas/export.h"

ADAS_BEGIN_C

/* The number in the first `type` bytes at `bcd`: type 1 reads one byte, two digits, and type 2
 * two bytes, four digits. A nibble above 9 counts as its value, so 0x1A reads as 20. Any other
 * type reads nothing and gives 1. -1 for a null `bcd`. */
ADAS_API int BCDToInt(const uint8_t* bcd, int type);

ADAS_END_C
