// The routines of "adas/fixed_matrix.h", for a host.

#include "adas/fixed_matrix.h"
#include "src/numeric/fixed_matrix.h"

double getDeterminant(const __QM_MAT__* m) { return qm::getDeterminant(m); }

int matInverse(const __QM_MAT__* a, __QM_MAT__* b) { return qm::matInverse(a, b); }

int matCholesky(const __QM_MAT__* a, __QM_MAT__* l) { return qm::matCholesky(a, l); }

void printMat(const __QM_MAT__* m) { qm::printMat(m); }
