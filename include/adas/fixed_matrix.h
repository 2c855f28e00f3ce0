/* Double matrices of at most 8 x 8 held as plain values, the kind the library's constant-
 * acceleration filters and ground-plane transforms work on, for a host that uses them too. The
 * library's own code does not call these routines. Re-entrant; nothing allocates. An output must
 * not be an input.
 *
 * Every routine refuses a null matrix and one whose rows or cols, those it looks at, lie outside
 * 1 to 8: it writes nothing and gives its failure value, 0. */
#pragma once

#include <stdint.h>

#include "adas/export.h"

/* Only the top-left rows x cols entries mean anything; element (i, j) is data[i][j]. */
typedef struct __QM_MAT__ {
  int32_t rows;
  int32_t cols;
  double data[8][8];
} __QM_MAT__;
ADAS_ASSERT_SIZE(__QM_MAT__, 520);

ADAS_BEGIN_C

/* The determinant of the top-left rows x rows block, by cofactor expansion (cost rows!); only rows
 * is looked at. */
ADAS_API double getDeterminant(const __QM_MAT__* m);
/* b = the inverse of a's rows x rows block, without any tolerance; b's size is left as it is.
 * 1, or 0 with b untouched when the determinant is exactly zero. */
ADAS_API int matInverse(const __QM_MAT__* a, __QM_MAT__* b);
/* l = the lower-triangular factor with l * l' = a, from a's lower triangle; l takes a's size.
 * 1 for every matrix it takes: one that is not positive definite shows as non-finite entries of
 * l. */
ADAS_API int matCholesky(const __QM_MAT__* a, __QM_MAT__* l);
/* Prints nothing: a place for a breakpoint. */
ADAS_API void printMat(const __QM_MAT__* m);

ADAS_END_C
