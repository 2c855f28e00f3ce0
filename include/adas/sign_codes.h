/* The codes that the forward detection gives the speed-limit signs it reads. Any thread. */
#pragma once

#include "adas/export.h"

ADAS_BEGIN_C

/* The sign code of a class of the sign classifier: classes 111 to 124 give 1014 to 1027 and
 * class 125 gives 1028; any other value, of either sign, gives 1029. */
ADAS_API int ConvertTsrType(int classifier_class);

ADAS_END_C
