/*
 * Solves by inverting the matrix and multiplying the right side by the inverse, all in local
 * matrices of fixed size.
 */
#include "src/lane/linear_solver.h"

#include "src/numeric/matrix_db.h"

namespace qm::lane {

void qmComputeAxbDB(const double* a, int a_count, const double* b, int b_count, double* x) {
  constexpr int kSize = 6;
  // Returns before `x` is touched, so after a wrong count the caller still finds its old values
  // there.
  if (a_count != kSize * kSize || b_count != kSize) return;

  InlineMatrix<kSize, kSize, double> matrix;
  InlineMatrix<kSize, kSize, double> inverse;  // Stays zero when the matrix is singular.
  InlineMatrix<kSize, 1, double> right_side;
  InlineMatrix<kSize, 1, double> solution;
  qmMatSetValDB(&matrix, a);
  qmMatSetValDB(&right_side, b);
  qmMatInvDB(&matrix, &inverse);
  qmMatMulDB(&inverse, &right_side, &solution);
  for (int i = 0; i < kSize; ++i) x[i] = solution[i][0];
}

}  // namespace qm::lane
