/*
 * Computes result entries from lambdas that Fill calls row by row; Assign does the same and then
 * records the size. Copies, sums, scalings and products are built on these two, while _getA and
 * Cofactor call each other on ever smaller blocks to give determinants, adjugates and inverses.
 * matSet limits a size to the capacity; the other functions take the size in a record as valid.
 */
#include "src/numeric/fixed_matrix.h"

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

using Row = double[kFixedMatrixCapacity];

template <typename Element>
void Fill(int rows, int cols, Row* out, Element element) {
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) out[i][j] = element(i, j);
  }
}

// Entries are written while the lambda still reads its operands. An entrywise operation may thus
// write onto its own operand, but a transpose or a product would read entries already replaced.
template <typename Element>
void Assign(int rows, int cols, __QM_MAT__* out, Element element) {
  Fill(rows, cols, out->data, element);
  out->rows = rows;
  out->cols = cols;
}

int AddMultiple(const __QM_MAT__& a, double sign, const __QM_MAT__& b, __QM_MAT__* c) {
  if (a.rows != b.rows || a.cols != b.cols) return 0;
  Assign(a.rows, a.cols, c, [&](int i, int j) { return a.data[i][j] + sign * b.data[i][j]; });
  return 1;
}

double Cofactor(const Row* block, int n, int row, int col) {
  // The minor of a 1 x 1 block is empty and counts as 1; _getA gives 0 for n = 0, which would make
  // every determinant vanish.
  if (n == 1) return 1.0;
  Row rest[kFixedMatrixCapacity];
  // Indices from the removed row or column onwards move up by one: with col = 1, j = 0, 1 reads
  // columns 0, 2.
  Fill(n - 1, n - 1, rest,
       [&](int i, int j) { return block[i < row ? i : i + 1][j < col ? j : j + 1]; });
  const double determinant = _getA(rest, n - 1);
  return (row + col) % 2 == 0 ? determinant : -determinant;
}

}  // namespace

void matSet(__QM_MAT__* m, int rows, int cols) {
  Assign(std::clamp(rows, 0, kFixedMatrixCapacity), std::clamp(cols, 0, kFixedMatrixCapacity), m,
         [](int, int) { return 0.0; });
}

void matSetIndenQ(__QM_MAT__* m, float q) {
  Fill(m->rows, m->cols, m->data, [q](int i, int j) { return i == j ? double{q} : 0.0; });
}

void matCopy(const __QM_MAT__* source, __QM_MAT__* destination) {
  Assign(source->rows, source->cols, destination, [&](int i, int j) { return source->data[i][j]; });
}

void matTrans(const __QM_MAT__* a, __QM_MAT__* b) {
  Assign(a->cols, a->rows, b, [&](int i, int j) { return a->data[j][i]; });
}

int matAdd(const __QM_MAT__* a, const __QM_MAT__* b, __QM_MAT__* c) {
  return AddMultiple(*a, 1.0, *b, c);
}

int matSub(const __QM_MAT__* a, const __QM_MAT__* b, __QM_MAT__* c) {
  return AddMultiple(*a, -1.0, *b, c);
}

void matScale(const __QM_MAT__* a, float factor, __QM_MAT__* b) {
  Assign(a->rows, a->cols, b, [&](int i, int j) { return a->data[i][j] * double{factor}; });
}

int matMul(const __QM_MAT__* a, const __QM_MAT__* b, __QM_MAT__* c) {
  if (a->cols != b->rows) return 0;
  Assign(a->rows, b->cols, c, [&](int i, int j) {
    double sum = 0.0;
    for (int k = 0; k < a->cols; ++k) sum = std::fma(a->data[i][k], b->data[k][j], sum);
    return sum;
  });
  return 0;
}

int matCholesky(const __QM_MAT__* a, __QM_MAT__* l) {
  // Clears l before a is read, so l must not be a.
  matSet(l, a->rows, a->cols);
  for (int i = 0; i < l->rows; ++i) {
    for (int j = 0; j <= i; ++j) {
      // For a = [[4, 2], [2, 5]] this gives l = [[2, 0], [1, 2]], the last entry being sqrt(5 - 1
      // * 1).
      double rest = a->data[i][j];
      for (int k = 0; k < j; ++k) rest -= l->data[i][k] * l->data[j][k];
      l->data[i][j] = j < i ? rest / l->data[j][j] : std::sqrt(rest);
    }
  }
  return 1;
}

double _getA(const Row* block, int n) {
  double sum = 0.0;
  for (int j = 0; j < n; ++j) sum = std::fma(block[0][j], Cofactor(block, n, 0, j), sum);
  return sum;
}

double getDeterminant(const __QM_MAT__* m) { return _getA(m->data, m->rows); }

void matStar(const __QM_MAT__* a, __QM_MAT__* b) {
  // Row and column change places here, which transposes the cofactors.
  Fill(a->cols, a->rows, b->data, [&](int i, int j) { return Cofactor(a->data, a->rows, j, i); });
}

int matInverse(const __QM_MAT__* a, __QM_MAT__* b) {
  const double determinant = qm::getDeterminant(a);
  if (determinant == 0.0) return 0;
  // Kept apart from b, so b may be a.
  __QM_MAT__ adjugate{};
  matStar(a, &adjugate);
  Fill(a->rows, a->rows, b->data, [&](int i, int j) { return adjugate.data[i][j] / determinant; });
  return 1;
}

}  // namespace qm
