// The bodies that the float and the double row-pointer matrices share. Private to this folder.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

#include "src/numeric/matrix.h"
#include "src/numeric/print.h"

namespace qm::detail {

/// Sets out(i, j) = element(i, j) over a `rows` x `cols` block.
template <typename T, typename Element>
RowMatrix<T>* Generate(int rows, int cols, RowMatrix<T>* out, Element element) {
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) out->data[i][j] = static_cast<T>(element(i, j));
  }
  return out;
}

template <typename T, typename Element>
RowMatrix<T>* Generate(RowMatrix<T>* out, Element element) {
  return Generate(out->rows, out->cols, out, element);
}

/// All rows lie in one block that the first table entry owns, so that a reshape cannot leak any.
template <typename T>
RowMatrix<T>* Create(RowMatrix<T>* m, int rows, int cols) {
  constexpr int64_t kMaxCells = INT32_MAX / sizeof(T);
  const int64_t count = int64_t{rows} * cols;
  std::unique_ptr<T*[]> table;
  std::unique_ptr<T[]> cells;
  if (rows >= 0 && cols >= 0 && std::max<int64_t>(count, rows) < kMaxCells) {
    table.reset(new (std::nothrow) T*[std::max(rows, 1)]);
    cells.reset(new (std::nothrow) T[static_cast<size_t>(count)]());
  }
  if (!table || !cells) {
    Print(stdout, "mat create fail!\n");
    m->data = nullptr;
    return nullptr;
  }
  table[0] = cells.release();
  for (int i = 1; i < rows; ++i) table[i] = table[i - 1] + cols;
  *m = {rows, cols, table.release()};
  return m;
}

template <typename T>
void Delete(RowMatrix<T>* m) {
  if (m->data == nullptr) return;
  delete[] m->data[0];
  delete[] std::exchange(m->data, nullptr);
}

template <typename T>
void PrintRows(FILE* stream, const RowMatrix<T>& m, const char* element_format) {
  for (int i = 0; i < m.rows; ++i) {
    for (int j = 0; j < m.cols; ++j) {
      Print(stream, element_format, static_cast<double>(m.data[i][j]));
    }
    Print(stream, "\n");
  }
}

template <typename T>
void Dump(FILE* stream, const RowMatrix<T>& m, const char* element_format = "%.6f\t") {
  Print(stream, "qmMat %dx%d:\n", m.rows, m.cols);
  PrintRows(stream, m, element_format);
}

/// Entries and determinants this small count as exact zeros.
inline bool IsNegligible(double x) { return std::abs(x) < 1e-7; }

/// The determinant of a square matrix, or of one of its minors, as the signed sum over all
/// permutations of the columns. Negligible entries prune the walk; a full matrix costs n!.
template <typename T>
class PermutationSum {
 public:
  static constexpr int kMaxSize = 32;

  /// Needs a square matrix of at most kMaxSize rows.
  static bool Accepts(const RowMatrix<T>& m) { return m.rows == m.cols && m.rows <= kMaxSize; }

  static T Determinant(const RowMatrix<T>& m) { return PermutationSum(m, m.rows, -1, -1).sum_; }

  static T Cofactor(const RowMatrix<T>& m, int row, int col) {
    const T minor_determinant = PermutationSum(m, m.rows - 1, row, col).sum_;
    return (row + col) % 2 == 0 ? minor_determinant : -minor_determinant;
  }

 private:
  PermutationSum(const RowMatrix<T>& m, int size, int without_row, int without_col) : size_(size) {
    const auto skipping = [](int i, int gap) { return gap >= 0 && i >= gap ? i + 1 : i; };
    for (int i = 0; i < size; ++i) {
      rows_[i] = m.data[skipping(i, without_row)];
      columns_[i] = skipping(i, without_col);
    }
    perm(0, T{1});
  }

  /// Tries each column still free in row `depth`. Every exchange flips the sign of the term.
  void perm(int depth, T term) {
    if (depth >= size_) {
      sum_ += term;
      return;
    }
    for (int q = depth; q < size_; ++q) {
      const T entry = rows_[depth][columns_[q]];
      if (IsNegligible(entry)) continue;
      std::swap(columns_[depth], columns_[q]);
      perm(depth + 1, (q == depth ? term : -term) * entry);
      std::swap(columns_[depth], columns_[q]);
    }
  }

  int size_;
  std::array<const T*, kMaxSize> rows_;
  std::array<int, kMaxSize> columns_;
  T sum_ = 0;
};

template <typename T>
T Determinant(const RowMatrix<T>& m) {
  return PermutationSum<T>::Accepts(m) ? PermutationSum<T>::Determinant(m) : T{0};
}

template <typename T>
RowMatrix<T>* Adjugate(const RowMatrix<T>& a, RowMatrix<T>* b) {
  if (!PermutationSum<T>::Accepts(a)) return nullptr;
  return Generate(a.rows, a.cols, b,
                  [&](int i, int j) { return PermutationSum<T>::Cofactor(a, j, i); });
}

/// The adjugate goes through `scratch`, of the size of `a`, so that `b` may be `a`.
template <typename T>
RowMatrix<T>* Inverse(const RowMatrix<T>& a, RowMatrix<T>* scratch, RowMatrix<T>* b) {
  const T determinant = Determinant(a);
  if (IsNegligible(determinant)) return nullptr;
  Adjugate(a, scratch);
  return Generate(a.rows, a.cols, b,
                  [&](int i, int j) { return scratch->data[i][j] / determinant; });
}

}  // namespace qm::detail
