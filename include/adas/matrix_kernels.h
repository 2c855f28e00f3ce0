/* Small matrix routines on plain arrays, for a host that works with the library's camera poses.
 * The library's own code does not call these. Re-entrant; nothing allocates; no routine checks its
 * arguments, and an output must not overlap an input unless a routine says otherwise. */
#pragma once

#include <stdint.h>

#include "adas/export.h"

/* A column-major float matrix: element (i, j) at data[i + j * rows]. `data` is the caller's. */
typedef struct matrixColMajor {
  int32_t rows;
  int32_t cols;
  float* data;
} matrixColMajor;
ADAS_ASSERT_SIZE(matrixColMajor, 8 + sizeof(float*));

ADAS_BEGIN_C

/* Column-major 3 x 3 arrays of 9 floats, element (i, j) at [i + 3j]. */
ADAS_API int colidx(int row, int column, int rows);                  /* row + column * rows */
ADAS_API void matmul3_c(const float* a, const float* b, float* out); /* out = a * b */
ADAS_API void matmul3_colMajor(const float* a, const float* b, float* out); /* out = a * b */
ADAS_API void matmul3_neon(const float* a, const float* b, float* out);     /* out = a * b */
ADAS_API void matvec3_colMajor(const float* m, const float* v, float* out); /* out = m * v */
/* c = a * b; `c->data` needs room for a->rows x b->cols elements. Returns c. */
ADAS_API matrixColMajor* multiplyMatrix(const matrixColMajor* a, const matrixColMajor* b,
                                        matrixColMajor* c);

/* Row-major 3 x 3 arrays, element (i, j) at [3i + j]; `_DB` names are the double forms. A pose
 * maps p to R p + T; its angles a give R = Rz(a[2]) Ry(a[1]) Rx(a[0]), in radians. */
ADAS_API float Mat_Determinant_3by3(const float* m);
ADAS_API double Mat_Determinant_3by3_DB(const double* m);
/* `src` is rows x cols and `dst` becomes cols x rows, both row-major; nothing for a size below 1.
 */
ADAS_API void Transpose_Mat(float* dst, const float* src, int rows, int cols);
ADAS_API void Transpose_Mat_DB(double* dst, const double* src, int rows, int cols);
ADAS_API void Mat_Mul_3by3(float* c, const float* a, const float* b); /* c = a * b */
ADAS_API void Mat_Mul_3by3_DB(double* c, const double* a, const double* b);
/* The inverse pose of (angles, translation); the outputs may be the inputs. */
ADAS_API void Inverse_Angles(float* angles_out, float* translation_out, const float* angles,
                             const float* translation);
ADAS_API void Inverse_Angles_DB(double* angles_out, double* translation_out, const double* angles,
                                const double* translation);
ADAS_API void Inverse_Angles_InPlace(float* angles, float* translation);

ADAS_END_C
