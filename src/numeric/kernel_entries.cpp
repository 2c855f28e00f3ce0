// The matrix routines of "adas/matrix_kernels.h" that the library itself does not call, for a host.
// Each refuses what it can see is wrong before it touches an array.

#include <cstdint>
#include <limits>

#include "adas/matrix_kernels.h"
#include "src/numeric/column_major.h"
#include "src/numeric/rigid_transform.h"

namespace {

/// Whether a rows x cols array exists that an int can index.
bool IsArraySize(int rows, int cols) {
  // The product is taken in 64 bits, so it cannot overflow before the comparison. 46340 x 46340 =
  // 2147395600 passes; 46341 x 46341 = 2147488281 does not.
  return rows >= 1 && cols >= 1 && int64_t{rows} * cols <= std::numeric_limits<int32_t>::max();
}

// The pointer tests come first, so the size is read from a record that exists.
bool IsArray(const matrixColMajor* m) {
  return m != nullptr && m->data != nullptr && IsArraySize(m->rows, m->cols);
}

// Takes pointers of mixed types and stops at the first null one.
template <typename... Pointers>
bool AllGiven(const Pointers*... pointers) {
  return ((pointers != nullptr) && ...);
}

}  // namespace

// Computes in 64 bits and gives -1 for a place that no int can hold. Row 2, column 1 of 3 rows
// gives 5. Row and column are not checked against the array, so row -1 of column 0 gives -1 as
// well.
int colidx(int row, int column, int rows) {
  const int64_t place = int64_t{column} * rows + row;
  return place >= std::numeric_limits<int32_t>::min() &&
                 place <= std::numeric_limits<int32_t>::max()
             ? static_cast<int>(place)
             : -1;
}

void matmul3_c(const float* a, const float* b, float* out) {
  if (AllGiven(a, b, out)) qm::matmul3_c(a, b, out);
}

void matmul3_colMajor(const float* a, const float* b, float* out) {
  if (AllGiven(a, b, out)) qm::matmul3_colMajor(a, b, out);
}

void matmul3_neon(const float* a, const float* b, float* out) {
  if (AllGiven(a, b, out)) qm::matmul3_neon(a, b, out);
}

void matvec3_colMajor(const float* m, const float* v, float* out) {
  if (AllGiven(m, v, out)) qm::matvec3_colMajor(m, v, out);
}

matrixColMajor* multiplyMatrix(const matrixColMajor* a, const matrixColMajor* b,
                               matrixColMajor* c) {
  // The caller must have set the size of c beforehand: the product writes its data but not its
  // rows and cols. A 2 x 3 by 3 x 4 product needs c to say 2 x 4.
  if (!IsArray(a) || !IsArray(b) || !IsArray(c) || a->cols != b->rows || c->rows != a->rows ||
      c->cols != b->cols) {
    // Null marks a refusal, with c untouched; success returns c itself.
    return nullptr;
  }
  return qm::multiplyMatrix(a, b, c);
}

// A null matrix gives 0, the same value as a singular one.
float Mat_Determinant_3by3(const float* m) { return m ? qm::Mat_Determinant_3by3(m) : 0.0f; }

double Mat_Determinant_3by3_DB(const double* m) { return m ? qm::Mat_Determinant_3by3_DB(m) : 0.0; }

// The destination comes first here and in the routines below, whereas the matmul3 family takes it
// last. A refused call leaves it as it was.
void Transpose_Mat(float* dst, const float* src, int rows, int cols) {
  if (AllGiven(dst, src) && IsArraySize(rows, cols)) qm::Transpose_Mat(dst, src, rows, cols);
}

void Transpose_Mat_DB(double* dst, const double* src, int rows, int cols) {
  if (AllGiven(dst, src) && IsArraySize(rows, cols)) qm::Transpose_Mat_DB(dst, src, rows, cols);
}

void Mat_Mul_3by3(float* c, const float* a, const float* b) {
  if (AllGiven(c, a, b)) qm::Mat_Mul_3by3(c, a, b);
}

void Mat_Mul_3by3_DB(double* c, const double* a, const double* b) {
  if (AllGiven(c, a, b)) qm::Mat_Mul_3by3_DB(c, a, b);
}

void Inverse_Angles(float* angles_out, float* translation_out, const float* angles,
                    const float* translation) {
  // All four arrays must be given; with one missing, neither output is written.
  if (AllGiven(angles_out, translation_out, angles, translation)) {
    qm::Inverse_Angles(angles_out, translation_out, angles, translation);
  }
}

void Inverse_Angles_DB(double* angles_out, double* translation_out, const double* angles,
                       const double* translation) {
  if (AllGiven(angles_out, translation_out, angles, translation)) {
    qm::Inverse_Angles_DB(angles_out, translation_out, angles, translation);
  }
}

void Inverse_Angles_InPlace(float* angles, float* translation) {
  if (AllGiven(angles, translation)) qm::Inverse_Angles_InPlace(angles, translation);
}
