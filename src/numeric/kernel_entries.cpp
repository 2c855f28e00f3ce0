// The matrix routines of "adas/matrix_kernels.h" that the library itself does not call, for a host.

#include "adas/matrix_kernels.h"
#include "src/numeric/column_major.h"
#include "src/numeric/rigid_transform.h"

int colidx(int row, int column, int rows) { return qm::colidx(row, column, rows); }

void matmul3_c(const float* a, const float* b, float* out) { qm::matmul3_c(a, b, out); }

void matmul3_colMajor(const float* a, const float* b, float* out) {
  qm::matmul3_colMajor(a, b, out);
}

void matmul3_neon(const float* a, const float* b, float* out) { qm::matmul3_neon(a, b, out); }

void matvec3_colMajor(const float* m, const float* v, float* out) {
  qm::matvec3_colMajor(m, v, out);
}

matrixColMajor* multiplyMatrix(const matrixColMajor* a, const matrixColMajor* b,
                               matrixColMajor* c) {
  return qm::multiplyMatrix(a, b, c);
}

float Mat_Determinant_3by3(const float* m) { return qm::Mat_Determinant_3by3(m); }

double Mat_Determinant_3by3_DB(const double* m) { return qm::Mat_Determinant_3by3_DB(m); }

void Transpose_Mat(float* dst, const float* src, int rows, int cols) {
  qm::Transpose_Mat(dst, src, rows, cols);
}

void Transpose_Mat_DB(double* dst, const double* src, int rows, int cols) {
  qm::Transpose_Mat_DB(dst, src, rows, cols);
}

void Mat_Mul_3by3(float* c, const float* a, const float* b) { qm::Mat_Mul_3by3(c, a, b); }

void Mat_Mul_3by3_DB(double* c, const double* a, const double* b) { qm::Mat_Mul_3by3_DB(c, a, b); }

void Inverse_Angles(float* angles_out, float* translation_out, const float* angles,
                    const float* translation) {
  qm::Inverse_Angles(angles_out, translation_out, angles, translation);
}

void Inverse_Angles_DB(double* angles_out, double* translation_out, const double* angles,
                       const double* translation) {
  qm::Inverse_Angles_DB(angles_out, translation_out, angles, translation);
}

void Inverse_Angles_InPlace(float* angles, float* translation) {
  qm::Inverse_Angles_InPlace(angles, translation);
}
