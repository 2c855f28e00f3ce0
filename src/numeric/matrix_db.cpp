/*
 * Binds the shared matrix templates to double elements. What is decided here is the element source
 * handed to `Generate`, the stack scratch for the inverse and the precision of the product.
 */
#include "src/numeric/matrix_db.h"

#include <cmath>

#include "src/numeric/matrix_detail.h"

namespace qm {

using detail::Generate;

void qmMatInitDB(qmMatDB* m, double** table, int rows, int cols) { *m = {rows, cols, table}; }

qmMatDB* qmMatCreateDB(qmMatDB* m, int rows, int cols) { return detail::Create(m, rows, cols); }

void qmMatDeleteDB(qmMatDB* m) { detail::Delete(m); }

qmMatDB* qmMatZerosDB(qmMatDB* m) {
  return Generate(m, [](int, int) { return 0.0; });
}

void qmMatSetValDB(qmMatDB* m, const double* row_major) {
  Generate(m, [&](int i, int j) { return row_major[i * m->cols + j]; });
}

qmMatDB* qmMatTransDB(const qmMatDB* a, qmMatDB* b) {
  return Generate(b, [&](int i, int j) { return a->data[j][i]; });
}

double qmMatDetDB(const qmMatDB* m) { return detail::Determinant(*m); }

qmMatDB* qmMatAdjDB(const qmMatDB* a, qmMatDB* b) { return detail::Adjugate(*a, b); }

qmMatDB* qmMatInvDB(const qmMatDB* a, qmMatDB* b) {
  InlineMatrix<6, 6, double> adjugate;
  // Checking rows is enough: a non-square `a` has determinant 0 and returns null before the
  // scratch is written.
  return a->rows <= adjugate.rows ? detail::Inverse(*a, &adjugate, b) : nullptr;
}

qmMatDB* qmMatMulDB(const qmMatDB* a, const qmMatDB* b, qmMatDB* c) {
  return Generate(c, [&](int i, int j) {
    float sum = 0.0f;
    for (int k = 0; k < a->cols; ++k) {
      // The sum is rounded to float after every term, so 16777216 + 1 * 1 stays 16777216.
      sum = static_cast<float>(std::fma(a->data[i][k], b->data[k][j], double{sum}));
    }
    return sum;
  });
}

void qmMatDumpDB(const qmMatDB* m) { detail::Dump(stdout, *m); }

}  // namespace qm
