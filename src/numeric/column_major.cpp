/*
 * Computes column-major products with one triple loop; a vector goes through it as a matrix of one
 * column.
 */
#include "src/numeric/column_major.h"

#include <cmath>

namespace qm {
namespace {

void Multiply(const float* a, const float* b, int rows, int inner, int cols, float* out) {
  for (int j = 0; j < cols; ++j) {
    for (int i = 0; i < rows; ++i) {
      float sum = 0.0f;
      for (int k = 0; k < inner; ++k) {
        // Fused, so each term rounds once. With rows = 3, element (1, 2) of a lies at 1 + 2 * 3 =
        // 7.
        sum = std::fma(a[colidx(i, k, rows)], b[colidx(k, j, inner)], sum);
      }
      out[colidx(i, j, rows)] = sum;
    }
  }
}

}  // namespace

matrixColMajor* multiplyMatrix(const matrixColMajor* a, const matrixColMajor* b,
                               matrixColMajor* c) {
  Multiply(a->data, b->data, a->rows, a->cols, b->cols, c->data);
  return c;
}

void matmul3_colMajor(const float* a, const float* b, float* out) { Multiply(a, b, 3, 3, 3, out); }

void matvec3_colMajor(const float* m, const float* v, float* out) { Multiply(m, v, 3, 3, 1, out); }

}  // namespace qm
