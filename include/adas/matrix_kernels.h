/* Small matrix routines on plain arrays, for a host that works with the library's camera poses.
 * The library's own code does not call these. Re-entrant; nothing allocates. An output must not
 * overlap an input unless a routine says otherwise.
 *
 * A routine given a null array writes nothing and gives its failure value where it has one. A
 * 3 x 3 matrix is 9 elements (36 bytes in float, 72 in double), a vector, an angle triple or a
 * translation 3 elements (12 or 24 bytes). */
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
/* row + column * rows, whatever the arguments; -1 when that sum lies beyond an int. */
ADAS_API int colidx(int row, int column, int rows);
ADAS_API void matmul3_c(const float* a, const float* b, float* out);        /* out = a * b */
ADAS_API void matmul3_colMajor(const float* a, const float* b, float* out); /* out = a * b */
ADAS_API void matmul3_neon(const float* a, const float* b, float* out);     /* out = a * b */
ADAS_API void matvec3_colMajor(const float* m, const float* v, float* out); /* out = m * v */
/* c = a * b, where c is a->rows x b->cols; each `data` holds its record's rows x cols floats.
 * Returns c, or null, writing nothing, for a null record or array, a size below 1, more than
 * 2^31 - 1 elements in one record, a->cols other than b->rows, or a c of another size. */
ADAS_API matrixColMajor* multiplyMatrix(const matrixColMajor* a, const matrixColMajor* b,
                                        matrixColMajor* c);

/* Row-major 3 x 3 arrays, element (i, j) at [3i + j]; `_DB` names are the double forms. A pose
 * maps p to R p + T; its angles a give R = Rz(a[2]) Ry(a[1]) Rx(a[0]), in radians. */
ADAS_API float Mat_Determinant_3by3(const float* m); /* 0 for a null m */
ADAS_API double Mat_Determinant_3by3_DB(const double* m);
/* `src` is rows x cols and `dst` becomes cols x rows, both row-major, each rows x cols elements.
 * Nothing for a size below 1 or more than 2^31 - 1 elements. */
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
