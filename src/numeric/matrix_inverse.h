// Determinant, adjugate and inverses of small square float matrices.
#pragma once

#include "src/numeric/matrix.h"

namespace qm {

/// Floats in the scratch arena for matrices of this size.
constexpr int MatArenaFloats(int rows, int cols) {
  return rows * cols + (rows - 1) * (cols - 1) + cols;
}

/// Sets the process-wide scratch arena that keeps the 3 x 3 qmMatInv off the heap: the caller's
/// `memory` of MatArenaFloats(rows, cols) floats, or a block of its own when that is null. Returns
/// the arena. While one is set, 3 x 3 matrices must go through qmMatInv on one thread at a time.
float* qmMatInit(float* memory, int rows, int cols);
/// Forgets the arena, and frees it unless it is the caller's.
void qmMatRelease();

/// Entries below 1e-7 in magnitude count as zeros. Costs up to n! products; 0 unless square.
float qmMatDet(const qmMat* m);
/// Returns `b`, which must not be `a`; null unless `a` is square.
qmMat* qmMatAdj(const qmMat* a, qmMat* b);
/// Adjugate over determinant. Null, with `b` untouched, when |determinant| is below 1e-7.
qmMat* qmMatInv(const qmMat* a, qmMat* b);

/// Gauss-Jordan inverse of the top-left 3 x 3 or 5 x 5 block, on the stack. A singular or smaller
/// `a` leaves `b` untouched, without a report.
void qmMatInv3(const qmMat* a, qmMat* b);
void qmMatInv5(const qmMat* a, qmMat* b);

}  // namespace qm
