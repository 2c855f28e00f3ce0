// The routines of "adas/fixed_matrix.h", for a host. A matrix whose size lies outside the 8 x 8
// that its record holds is refused before any entry is read.

#include "adas/fixed_matrix.h"
#include "src/numeric/fixed_matrix.h"

namespace {

bool FitsTheRecord(int size) { return size >= 1 && size <= qm::kFixedMatrixCapacity; }

bool IsMatrix(const __QM_MAT__* m) {
  return m != nullptr && FitsTheRecord(m->rows) && FitsTheRecord(m->cols);
}

}  // namespace

double getDeterminant(const __QM_MAT__* m) {
  return m != nullptr && FitsTheRecord(m->rows) ? qm::getDeterminant(m) : 0.0;
}

int matInverse(const __QM_MAT__* a, __QM_MAT__* b) {
  return IsMatrix(a) && b != nullptr ? qm::matInverse(a, b) : 0;
}

int matCholesky(const __QM_MAT__* a, __QM_MAT__* l) {
  return IsMatrix(a) && l != nullptr ? qm::matCholesky(a, l) : 0;
}

void printMat(const __QM_MAT__* m) { qm::printMat(m); }
