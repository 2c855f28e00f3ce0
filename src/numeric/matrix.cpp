#include "src/numeric/matrix.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

#include "src/numeric/matrix_detail.h"

namespace qm {
namespace {

using detail::Generate;

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

float MultiplyAdd(float a, float b, float sum) { return std::fma(a, b, sum); }

// The product of two floats is exact in double, so there is nothing to fuse.
double MultiplyAdd(double a, double b, double sum) { return a * b + sum; }

template <typename Sum>
Sum Dot(const float* a, const float* b, int size) {
  Sum sum = 0;
  for (int k = 0; k < size; ++k) sum = MultiplyAdd(Sum{a[k]}, Sum{b[k]}, sum);
  return sum;
}

template <typename Sum>
qmMat* Multiply(const qmMat& a, const qmMat& b, qmMat* c, int rows, int cols) {
  return Generate(std::min(rows, c->rows), std::min(cols, c->cols), c, [&](int i, int j) {
    Sum sum = 0;
    for (int k = 0; k < a.cols; ++k) sum = MultiplyAdd(Sum{a.data[i][k]}, Sum{b.data[k][j]}, sum);
    return sum;
  });
}

template <typename Sum>
int MultiplyByTransposed(int m, int n, int k, const qmMat& a, const qmMat& b, qmMat* c) {
  Generate(m, n, c, [&](int i, int j) { return Dot<Sum>(a.data[i], b.data[j], k); });
  return m;
}

/// Rows x 3 times 3 x Cols; the constant bounds let the compiler unroll it.
template <int Rows, int Cols>
void MultiplyThrough3(float* const* a, float* const* b, float* const* c) {
  for (int i = 0; i < Rows; ++i) {
    const float a0 = a[i][0], a1 = a[i][1], a2 = a[i][2];
    for (int j = 0; j < Cols; ++j) {
      c[i][j] = std::fma(a2, b[2][j], std::fma(a0, b[0][j], a1 * b[1][j]));
    }
  }
}

constexpr auto matmul3x3_3x1_c = MultiplyThrough3<3, 1>;
constexpr auto matmul3x3_3x3_c = MultiplyThrough3<3, 3>;
constexpr auto matmul3x3_3x4_c = MultiplyThrough3<3, 4>;
constexpr auto matmul1x3_3x3_c = MultiplyThrough3<1, 3>;
constexpr auto matmul1x3_3x1_c = MultiplyThrough3<1, 1>;

struct Kernel {
  int rows;
  int cols;
  void (*multiply)(float* const* a, float* const* b, float* const* c);
};

constexpr Kernel kKernels[] = {
    {3, 1, matmul3x3_3x1_c}, {3, 3, matmul3x3_3x3_c}, {3, 4, matmul3x3_3x4_c},
    {1, 3, matmul1x3_3x3_c}, {1, 1, matmul1x3_3x1_c},
};

template <typename T>
qmMat* CombineWithScalar(const qmMat& a, T x, int operation, qmMat* b) {
  const auto apply = [&](auto combine) {
    return Generate(a.rows, a.cols, b, [&](int i, int j) { return combine(T{a.data[i][j]}); });
  };
  switch (operation) {
    case kScalarAdd:
      return apply([x](T element) { return element + x; });
    case kScalarSubtract:
      return apply([x](T element) { return element - x; });
    case kScalarMultiply:
      return apply([x](T element) { return element * x; });
    case kScalarDivide:
      return apply([x](T element) { return element / x; });
    default:
      return b;
  }
}

bool MultiplyByArray(const qmMat& a, const float* x, uint32_t size, qmVect* y) {
  if (y == nullptr || size != static_cast<uint32_t>(a.cols)) return false;
  for (int i = 0; i < a.rows; ++i) y->data[i] = Dot<float>(a.data[i], x, a.cols);
  return true;
}

void Subtract(const float* a, const float* b, uint32_t size, qmVect* c) {
  if (c == nullptr) return;
  for (uint32_t i = 0; i < size; ++i) c->data[i] = a[i] - b[i];
}

}  // namespace

void qmMatInitFloat(qmMat* m, float** table, int rows, int cols) { *m = {rows, cols, table}; }

qmMat* qmMatInitBuffer(qmMat* m, int rows, int cols, float* buffer, float** table) {
  if (cols == 1 || cols == 3) {
    for (int i = 0; i < rows; ++i) table[i] = buffer + i * cols;
  }
  qmMatInitFloat(m, table, rows, cols);
  return m;
}

qmMat* qmMatCreate(qmMat* m, int rows, int cols) { return detail::Create(m, rows, cols); }

void qmMatDelete(qmMat* m) { detail::Delete(m); }

void qmMatReshapeRow(qmMat* m, uint32_t rows) { m->rows = static_cast<int32_t>(rows); }

void qmMatOneRowReshapeCol(qmMat* m, uint32_t cols) { m->cols = static_cast<int32_t>(cols); }

void qmMatReshapeRowCol(qmMat* m, uint32_t rows, uint32_t cols) {
  qmMatReshapeRow(m, rows);
  qmMatOneRowReshapeCol(m, cols);
}

qmVect* qmVectCreate(qmVect* v, uint32_t size) {
  if (v == nullptr) return nullptr;
  v->data = size < INT32_MAX / sizeof(float) ? new (std::nothrow) float[size]() : nullptr;
  if (v->data == nullptr) return nullptr;
  v->size = size;
  return v;
}

void qmVectDelete(qmVect* v) {
  if (v != nullptr) delete[] std::exchange(v->data, nullptr);
}

void qmMatSetVal(qmMat* m, const float* row_major) {
  Generate(m, [&](int i, int j) { return row_major[i * m->cols + j]; });
}

void qmMatGetVal(const qmMat* m, float* row_major) {
  for (int i = 0; i < m->rows; ++i) std::copy_n(m->data[i], m->cols, row_major + i * m->cols);
}

void qmMatSetValFromBufCol(qmMat* m, const float* column_major) {
  Generate(m, [&](int i, int j) { return column_major[i + j * m->rows]; });
}

void qmMatZeros(qmMat* m) { qmMatScalar(m, 0.0f); }

void qmMatEye(qmMat* m) {
  Generate(m, [](int i, int j) { return i == j ? 1.0f : 0.0f; });
}

float qmMatScalar(qmMat* m, float x) {
  Generate(m, [x](int, int) { return x; });
  return x;
}

void qmMatCopy(const qmMat* source, qmMat* destination) {
  Generate(source->rows, source->cols, destination,
           [&](int i, int j) { return source->data[i][j]; });
}

void qmMatCopyFromRowVector(qmMat* m, int row, const qmVect* v) {
  if (m == nullptr) return;
  for (uint32_t j = 0; j < v->size; ++j) m->data[row][j] = v->data[j];
}

void qmMatGetColTo(const qmMat* m, int column, qmVect* v) {
  if (v == nullptr) return;
  for (uint32_t i = 0; i < v->size; ++i) v->data[i] = m->data[i][column];
}

void qmMatGetRowToMatCol(const qmMat* m, int row, qmMat* out) {
  if (out == nullptr) return;
  Generate(m->cols, 1, out, [&](int i, int) { return m->data[row][i]; });
}

qmMat* qmMatTrans(const qmMat* a, qmMat* b) {
  return Generate(b, [&](int i, int j) { return a->data[j][i]; });
}

qmMat* qmMatAdd(const qmMat* a, const qmMat* b, qmMat* c) {
  return Generate(a->rows, a->cols, c, [&](int i, int j) { return a->data[i][j] + b->data[i][j]; });
}

qmMat* qmMatSub(const qmMat* a, const qmMat* b, qmMat* c) {
  return Generate(a->rows, a->cols, c, [&](int i, int j) { return a->data[i][j] - b->data[i][j]; });
}

qmMat* qmMatOppScalar(const qmMat* a, float x, int operation, qmMat* b) {
  return CombineWithScalar(*a, x, operation, b);
}

qmMat* qmMatOppScalarDouble(const qmMat* a, double x, int operation, qmMat* b) {
  return CombineWithScalar(*a, x, operation, b);
}

qmMat* qmMatMul(const qmMat* a, const qmMat* b, qmMat* c) {
  if (a->cols == 3 && b->rows == 3) {
    for (const Kernel& kernel : kKernels) {
      if (kernel.rows != a->rows || kernel.cols != b->cols) continue;
      kernel.multiply(a->data, b->data, c->data);
      return c;
    }
  }
  return Multiply<float>(*a, *b, c, c->rows, c->cols);
}

qmMat* qmMatMulDouble(const qmMat* a, const qmMat* b, qmMat* c) {
  return Multiply<double>(*a, *b, c, c->rows, c->cols);
}

qmMat* qmMatMulPartial(const qmMat* a, const qmMat* b, qmMat* c, int rows, int cols) {
  return Multiply<float>(*a, *b, c, rows, cols);
}

qmMat* qmMatMulPartialDouble(const qmMat* a, const qmMat* b, qmMat* c, int rows, int cols) {
  return Multiply<double>(*a, *b, c, rows, cols);
}

int qmMat_gemm_nt(int m, int n, int k, const qmMat* a, const qmMat* b, qmMat* c) {
  return MultiplyByTransposed<float>(m, n, k, *a, *b, c);
}

int qmMat_gemm_nt_db(int m, int n, int k, const qmMat* a, const qmMat* b, qmMat* c) {
  return MultiplyByTransposed<double>(m, n, k, *a, *b, c);
}

qmVect* qmMatMultVectTo(const qmMat* a, const qmVect* x, qmVect* y) {
  return MultiplyByArray(*a, x->data, x->size, y) ? y : nullptr;
}

void qmMatMultArrayFloatTo(const qmMat* a, const float* x, uint32_t size, qmVect* y) {
  MultiplyByArray(*a, x, size, y);
}

float qmVectScaleInPlace(qmVect* v, float factor) {
  constexpr double kSmallestFactor = 1e-15;
  if (std::abs(double{factor}) > kSmallestFactor) {
    for (uint32_t i = 0; i < v->size; ++i) v->data[i] *= factor;
  }
  return factor;
}

void qmVectAddTo(const qmVect* a, const qmVect* b, qmVect* c) {
  if (a->size != b->size || c == nullptr) return;
  for (uint32_t i = 0; i < a->size; ++i) c->data[i] = a->data[i] + b->data[i];
}

void qmVectSubtractArrayFloat(const qmVect* v, const float* array, uint32_t size, qmVect* c) {
  if (size == v->size) Subtract(v->data, array, size, c);
}

void qmVectSubtractArrayFloatReverse(const float* array, uint32_t size, const qmVect* v,
                                     qmVect* c) {
  if (size == v->size) Subtract(array, v->data, size, c);
}

void qmMatDump(const qmMat* m) { detail::Dump(stdout, *m); }

void qmMatDumpFile(const char* path, const qmMat* m) {
  if (const File file{std::fopen(path, "wt")}) detail::Dump(file.get(), *m, "%.4f\t");
}

void mat_print_file(const char* path, const qmMat* m) {
  if (const File file{std::fopen(path, "at")}) detail::PrintRows(file.get(), *m, "%f ");
}

}  // namespace qm
