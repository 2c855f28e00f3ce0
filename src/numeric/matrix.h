// Small dense float matrices addressed through row pointers, and their companion vector.
//
// A header owns nothing, and no routine checks that sizes agree unless it says so: each names the
// header that bounds its loops, and an output must already have room for what is written. Routines
// ending in `Double` or `_db` keep float storage and compute in double; the others use fused
// multiply-adds in float. Everything here is re-entrant on distinct matrices.
#pragma once

#include <algorithm>
#include <cstdint>

namespace qm {

/// Element (i, j) is `data[i][j]`; the rows need not be contiguous.
template <typename T>
struct RowMatrix {
  int32_t rows = 0;
  int32_t cols = 0;
  T** data = nullptr;
};

using qmMat = RowMatrix<float>;

struct qmVect {
  uint32_t size = 0;
  float* data = nullptr;
};

/// A header together with zeroed storage for it; its address goes wherever a header's does.
template <int Rows, int Cols, typename T = float>
class InlineMatrix : public RowMatrix<T> {
 public:
  InlineMatrix() : RowMatrix<T>{Rows, Cols, table_} {
    for (int i = 0; i < Rows; ++i) table_[i] = cells_ + i * Cols;
  }
  InlineMatrix(const InlineMatrix& other) : InlineMatrix() { *this = other; }
  InlineMatrix& operator=(const InlineMatrix& other) {
    if (this == &other) return *this;
    this->rows = other.rows;
    this->cols = other.cols;
    std::copy_n(other.cells_, Rows * Cols, cells_);
    return *this;
  }

  T* operator[](int row) { return table_[row]; }
  const T* operator[](int row) const { return table_[row]; }

 private:
  T cells_[Rows * Cols] = {};
  T* table_[Rows];
};

// Construction and storage.

void qmMatInitFloat(qmMat* m, float** table, int rows, int cols);
/// Points `table` into the flat `buffer` for 1 or 3 columns; other widths leave `table` as it is.
qmMat* qmMatInitBuffer(qmMat* m, int rows, int cols, float* buffer, float** table);
/// Takes zeroed storage from the heap, to be returned with qmMatDelete. Null on failure.
qmMat* qmMatCreate(qmMat* m, int rows, int cols);
void qmMatDelete(qmMat* m);
/// The reshapes overwrite the counts only; the storage must already cover them.
void qmMatReshapeRow(qmMat* m, uint32_t rows);
void qmMatOneRowReshapeCol(qmMat* m, uint32_t cols);
void qmMatReshapeRowCol(qmMat* m, uint32_t rows, uint32_t cols);
/// Takes storage from the heap, to be returned with qmVectDelete. Null on failure.
qmVect* qmVectCreate(qmVect* v, uint32_t size);
void qmVectDelete(qmVect* v);

// Filling and copying, bounded by `m` unless stated.

void qmMatSetVal(qmMat* m, const float* row_major);
void qmMatGetVal(const qmMat* m, float* row_major);
void qmMatSetValFromBufCol(qmMat* m, const float* column_major);
void qmMatZeros(qmMat* m);
void qmMatEye(qmMat* m);
/// Sets every element to `x` and returns it.
float qmMatScalar(qmMat* m, float x);
/// Bounded by `source`; the counts of `destination` stay.
void qmMatCopy(const qmMat* source, qmMat* destination);
/// Bounded by `v`.
void qmMatCopyFromRowVector(qmMat* m, int row, const qmVect* v);
/// Bounded by `v`.
void qmMatGetColTo(const qmMat* m, int column, qmVect* v);
/// Writes a row of `m` down the first column of `out`.
void qmMatGetRowToMatCol(const qmMat* m, int row, qmMat* out);
/// Bounded by `b`, which must not be `a`.
qmMat* qmMatTrans(const qmMat* a, qmMat* b);

// Element-wise arithmetic, bounded by `a`. The output may be an input, and is returned.

/// Operation codes of qmMatOppScalar; any other code does nothing.
enum ScalarOperation : int { kScalarAdd = 1, kScalarSubtract, kScalarMultiply, kScalarDivide };

qmMat* qmMatAdd(const qmMat* a, const qmMat* b, qmMat* c);
qmMat* qmMatSub(const qmMat* a, const qmMat* b, qmMat* c);
qmMat* qmMatOppScalar(const qmMat* a, float x, int operation, qmMat* b);
qmMat* qmMatOppScalarDouble(const qmMat* a, double x, int operation, qmMat* b);

// Products. The output must not share storage with an operand.

/// c = a * b, bounded by `c` and the columns of `a`. The common shapes 3x3 * 3x{1,3,4} and
/// 1x3 * 3x{1,3} take unrolled kernels, which write the whole product whatever `c`'s counts say.
qmMat* qmMatMul(const qmMat* a, const qmMat* b, qmMat* c);
qmMat* qmMatMulDouble(const qmMat* a, const qmMat* b, qmMat* c);
/// The top-left `rows` x `cols` block of a * b, as far as `c` reaches.
qmMat* qmMatMulPartial(const qmMat* a, const qmMat* b, qmMat* c, int rows, int cols);
qmMat* qmMatMulPartialDouble(const qmMat* a, const qmMat* b, qmMat* c, int rows, int cols);
/// c (m x n) = a (m x k) * transposed b (n x k). Returns `m`.
int qmMat_gemm_nt(int m, int n, int k, const qmMat* a, const qmMat* b, qmMat* c);
int qmMat_gemm_nt_db(int m, int n, int k, const qmMat* a, const qmMat* b, qmMat* c);
/// y = a * x. Null, with `y` untouched, when the length of `x` does not fit or `y` is null.
qmVect* qmMatMultVectTo(const qmMat* a, const qmVect* x, qmVect* y);
void qmMatMultArrayFloatTo(const qmMat* a, const float* x, uint32_t size, qmVect* y);

// Vectors. Each does nothing when the lengths differ or the output is null.

/// Returns `factor`. A factor within 1e-15 of zero leaves the vector alone.
float qmVectScaleInPlace(qmVect* v, float factor);
void qmVectAddTo(const qmVect* a, const qmVect* b, qmVect* c);
/// c = v - array.
void qmVectSubtractArrayFloat(const qmVect* v, const float* array, uint32_t size, qmVect* c);
/// c = array - v.
void qmVectSubtractArrayFloatReverse(const float* array, uint32_t size, const qmVect* v, qmVect* c);

// Dumps for debugging. A file that cannot be opened is skipped.

void qmMatDump(const qmMat* m);
/// Replaces the file by the size and the elements.
void qmMatDumpFile(const char* path, const qmMat* m);
/// Appends the elements alone.
void mat_print_file(const char* path, const qmMat* m);

}  // namespace qm
