/* Points and rectangles. Each use states its units. */

#pragma once

#include <stdint.h>

typedef struct _QM_POINT {
  int32_t x, y;
} _QM_POINT;

typedef struct _QM_FLOAT_POINT {
  float x, y;
} _QM_FLOAT_POINT;

typedef struct _QM_RECT {
  int32_t x, y, width, height;
} _QM_RECT;

typedef struct _QM_FLOAT_RECT {
  float x, y, width, height;
} _QM_FLOAT_RECT;
