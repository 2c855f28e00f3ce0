#pragma once

namespace qm::lane {

/// Solves the 6 x 6 system A x = b (A row-major) to float precision; a singular A gives x = 0.
/// Does nothing unless `a_count` is 36 and `b_count` is 6.
void qmComputeAxbDB(const double* a, int a_count, const double* b, int b_count, double* x);

}  // namespace qm::lane
