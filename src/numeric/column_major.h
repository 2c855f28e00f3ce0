// Products of column-major float arrays. An output must not overlap an operand.
#pragma once

#include "adas/matrix_kernels.h"

namespace qm {

using ::matrixColMajor;

/// Position of an element in a column-major array.
constexpr int colidx(int row, int column, int rows) { return row + column * rows; }

/// c = a * b; `c` needs room for a.rows x b.cols elements, and is returned.
matrixColMajor* multiplyMatrix(const matrixColMajor* a, const matrixColMajor* b, matrixColMajor* c);

/// out = a * b, all 3 x 3.
void matmul3_colMajor(const float* a, const float* b, float* out);
inline void matmul3_c(const float* a, const float* b, float* out) { matmul3_colMajor(a, b, out); }
inline void matmul3_neon(const float* a, const float* b, float* out) {
  matmul3_colMajor(a, b, out);
}

/// out = m * v for a 3 x 3 `m`.
void matvec3_colMajor(const float* m, const float* v, float* out);

}  // namespace qm
