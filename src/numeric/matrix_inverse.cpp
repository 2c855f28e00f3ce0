/*
 * Inverts small matrices in two ways. One divides the adjugate by the determinant, with scratch
 * from a process-wide arena for 3 x 3 input and from the heap otherwise; the other eliminates in
 * place on a stack copy. Both write the output only once the inverse is complete or sure to exist,
 * and read no input elements after that, so the output may be the input.
 */
#include "src/numeric/matrix_inverse.h"

#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "src/numeric/matrix_detail.h"

namespace qm {
namespace {

// `cells` is the block in use, either the caller's or `owned`; `size` counts its floats and is 0
// when there is no block.
struct Arena {
  float* cells = nullptr;
  int size = 0;
  std::unique_ptr<float[]> owned;
};

Arena qmMatArena;

template <size_t N>
using Square = std::array<std::array<float, N>, N>;

/// The column from `k` on in which row `k` is largest; the earliest on ties.
template <size_t N>
size_t PivotColumn(const Square<N>& a, size_t k) {
  size_t pivot = k;
  for (size_t j = k + 1; j < N; ++j) {
    if (std::abs(a[k][j]) > std::abs(a[k][pivot])) pivot = j;
  }
  return pivot;
}

/// Exchanges the roles of unknown `k` and right-hand side `k`; after all N, `a` is its inverse.
template <size_t N>
void Eliminate(Square<N>& a, size_t k) {
  const float reciprocal = 1.0f / a[k][k];
  for (float& element : a[k]) element *= reciprocal;
  a[k][k] = reciprocal;
  for (size_t i = 0; i < N; ++i) {
    if (i == k) continue;
    // Clearing the entry first makes the update leave -factor * reciprocal here, which belongs to
    // the inverse. From {{2, 1}, {1, 1}}, step 0 gives {{0.5, 0.5}, {-0.5, 0.5}} and step 1 gives
    // {{1, -1}, {-1, 2}}.
    const float factor = std::exchange(a[i][k], 0.0f);
    for (size_t j = 0; j < N; ++j) a[i][j] = std::fma(-factor, a[k][j], a[i][j]);
  }
}

template <int N>
void InvertByElimination(const qmMat& source, qmMat* out) {
  if (source.rows < N || source.cols < N) return;
  Square<N> a;
  for (int i = 0; i < N; ++i) std::copy_n(source.data[i], N, a[i].begin());

  std::array<size_t, N> pivots;
  for (int k = 0; k < N; ++k) {
    pivots[k] = PivotColumn(a, k);
    const double magnitude = std::abs(a[k][pivots[k]]);
    // Adding 1.0 in double makes magnitudes up to 2^-53 count as zero, and the negated test also
    // stops on NaN.
    if (!(magnitude + 1.0 > 1.0)) return;
    for (auto& row : a) std::swap(row[k], row[pivots[k]]);
    Eliminate(a, k);
  }
  // Exchanged columns of a matrix are exchanged rows of its inverse.
  for (int k = N - 1; k >= 0; --k) std::swap(a[k], a[pivots[k]]);
  detail::Generate(N, N, out, [&](int i, int j) { return a[i][j]; });
}

}  // namespace

float* qmMatInit(float* memory, int rows, int cols) {
  qmMatRelease();
  const int size = std::max(MatArenaFloats(rows, cols), 0);
  if (memory == nullptr) {
    qmMatArena.owned.reset(new (std::nothrow) float[size]);
    memory = qmMatArena.owned.get();
  }
  qmMatArena.cells = memory;
  // Size 0 after a failed allocation sends `qmMatInv` to the heap.
  qmMatArena.size = memory != nullptr ? size : 0;
  return memory;
}

void qmMatRelease() { qmMatArena = {}; }

float qmMatDet(const qmMat* m) { return detail::Determinant(*m); }

qmMat* qmMatAdj(const qmMat* a, qmMat* b) { return detail::Adjugate(*a, b); }

qmMat* qmMatInv(const qmMat* a, qmMat* b) {
  qmMat adjugate;
  if (a->rows == 3 && qmMatArena.size >= 3 * 3) {
    float* table[3];
    return detail::Inverse(*a, qmMatInitBuffer(&adjugate, 3, 3, qmMatArena.cells, table), b);
  }
  const std::unique_ptr<qmMat, void (*)(qmMat*)> on_heap(qmMatCreate(&adjugate, a->rows, a->cols),
                                                         qmMatDelete);
  return on_heap ? detail::Inverse(*a, on_heap.get(), b) : nullptr;
}

void qmMatInv3(const qmMat* a, qmMat* b) { InvertByElimination<3>(*a, b); }

void qmMatInv5(const qmMat* a, qmMat* b) { InvertByElimination<5>(*a, b); }

}  // namespace qm
