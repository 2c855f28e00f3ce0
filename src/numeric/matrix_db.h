// Row-pointer matrices with double storage, for 6 x 6 normal equations. The conventions are those
// of matrix.h and matrix_inverse.h. Everything here is re-entrant.
#pragma once

#include "src/numeric/matrix.h"

namespace qm {

using qmMatDB = RowMatrix<double>;

void qmMatInitDB(qmMatDB* m, double** table, int rows, int cols);
/// Takes zeroed storage from the heap, to be returned with qmMatDeleteDB. Null on failure.
qmMatDB* qmMatCreateDB(qmMatDB* m, int rows, int cols);
void qmMatDeleteDB(qmMatDB* m);

qmMatDB* qmMatZerosDB(qmMatDB* m);
void qmMatSetValDB(qmMatDB* m, const double* row_major);
/// Bounded by `b`, which must not be `a`.
qmMatDB* qmMatTransDB(const qmMatDB* a, qmMatDB* b);

/// Entries below 1e-7 in magnitude count as zeros.
double qmMatDetDB(const qmMatDB* m);
qmMatDB* qmMatAdjDB(const qmMatDB* a, qmMatDB* b);
/// Null, with `b` untouched, when the determinant is below 1e-7 in magnitude or `a` exceeds 6 x 6.
qmMatDB* qmMatInvDB(const qmMatDB* a, qmMatDB* b);

/// c = a * b, bounded by `c` and the columns of `a`. The running sums are floats, so the product
/// has single precision despite its storage.
qmMatDB* qmMatMulDB(const qmMatDB* a, const qmMatDB* b, qmMatDB* c);

void qmMatDumpDB(const qmMatDB* m);

}  // namespace qm
