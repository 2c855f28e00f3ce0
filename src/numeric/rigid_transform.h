// 3 x 3 matrices, rigid poses and Euler rotations on plain arrays.
//
// A matrix is 9 elements, row-major. Angles are radians about x, y and z, right-handed, and compose
// as R = Rz * Ry * Rx. A pose (R, T) maps p to R p + T. Outputs come first and must not overlap an
// input. Each routine serves float and double; the `_DB` names are the double forms. Re-entrant.
#pragma once

#include <cmath>
#include <utility>

namespace qm {

template <typename T>
T Mat_Determinant_3by3(const T* m) {
  return m[0] * m[4] * m[8] - m[0] * m[5] * m[7] - m[1] * m[3] * m[8] + m[1] * m[5] * m[6] +
         m[2] * m[3] * m[7] - m[2] * m[4] * m[6];
}

/// 1, or 0 with `dst` untouched when the determinant is exactly zero.
template <typename T>
int Inv_Mat_3by3(T* dst, const T* src) {
  // Counting rows and columns cyclically gives each cofactor its sign.
  const auto cofactor = [src](int row, int col) {
    const auto at = [&](int i, int j) { return src[3 * ((row + i) % 3) + (col + j) % 3]; };
    return at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1);
  };
  const T determinant = src[0] * cofactor(0, 0) + src[1] * cofactor(0, 1) + src[2] * cofactor(0, 2);
  if (determinant == 0) return 0;
  const T reciprocal = 1 / determinant;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) dst[3 * i + j] = cofactor(j, i) * reciprocal;
  }
  return 1;
}

/// `src` is `rows` x `cols`.
template <typename T>
void Transpose_Mat(T* dst, const T* src, int rows, int cols) {
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) dst[j * rows + i] = src[i * cols + j];
  }
}

template <typename T>
void Transpose_Mat_3by3(T* dst, const T* src) {
  Transpose_Mat(dst, src, 3, 3);
}

template <typename T>
T* Transpose_Mat_3by3_InPlace(T* m) {
  std::swap(m[1], m[3]);
  std::swap(m[2], m[6]);
  std::swap(m[5], m[7]);
  return m;
}

/// c = a * b.
template <typename T>
void Mat_Mul_3by3(T* c, const T* a, const T* b) {
  for (int row = 0; row < 9; row += 3) {
    for (int j = 0; j < 3; ++j) {
      c[row + j] = a[row] * b[j] + a[row + 1] * b[3 + j] + a[row + 2] * b[6 + j];
    }
  }
}

/// y = a * x.
template <typename T>
void Mat_Mul_Vec_3by3(T* y, const T* a, const T* x) {
  for (int i = 0; i < 3; ++i) y[i] = a[3 * i] * x[0] + a[3 * i + 1] * x[1] + a[3 * i + 2] * x[2];
}

/// Replaces the pose (R, T) by its inverse (R', -R' T).
template <typename T>
void Inverse_RT_InPlace(T* rotation, T* translation) {
  const T negated[3] = {-translation[0], -translation[1], -translation[2]};
  Mat_Mul_Vec_3by3(translation, Transpose_Mat_3by3_InPlace(rotation), negated);
}

template <typename T>
void Inverse_RT(T* rotation_out, T* translation_out, const T* rotation, const T* translation) {
  const T negated[3] = {-translation[0], -translation[1], -translation[2]};
  Transpose_Mat_3by3(rotation_out, rotation);
  Mat_Mul_Vec_3by3(translation_out, rotation_out, negated);
}

template <typename T>
void Cvt_Angles_To_Rotation(T* r, const T* angles) {
  const T cx = std::cos(angles[0]), sx = std::sin(angles[0]);
  const T cy = std::cos(angles[1]), sy = std::sin(angles[1]);
  const T cz = std::cos(angles[2]), sz = std::sin(angles[2]);
  r[0] = cy * cz;
  r[1] = sx * sy * cz - cx * sz;
  r[2] = cx * sy * cz + sx * sz;
  r[3] = cy * sz;
  r[4] = sx * sy * sz + cx * cz;
  r[5] = cx * sy * sz - sx * cz;
  r[6] = -sy;
  r[7] = cy * sx;
  r[8] = cx * cy;
}

/// Here the output comes last. The angle about y lies within +-pi/2; the one about z is returned.
template <typename T>
T Cvt_Rotation_To_Angles(const T* r, T* angles) {
  angles[0] = std::atan2(r[7], r[8]);
  angles[1] = std::atan2(-r[6], std::sqrt(r[7] * r[7] + r[8] * r[8]));
  angles[2] = std::atan2(r[3], r[0]);
  return angles[2];
}

/// The order of the camera text file: R = Ry(angles[1]) * Rx(angles[2]) * Rz(angles[0]).
inline void Cvt_Angles_To_Rotation_DB_RPN(double* r, const double* angles) {
  const double about_z[3] = {0.0, 0.0, angles[0]};
  const double about_x_then_y[3] = {angles[2], angles[1], 0.0};
  double first[9], second[9];
  Cvt_Angles_To_Rotation(first, about_z);
  Cvt_Angles_To_Rotation(second, about_x_then_y);
  Mat_Mul_3by3(r, second, first);
}

/// The inverse of a pose whose rotation is given as angles. The outputs may be the inputs.
template <typename T>
void Inverse_Angles(T* angles_out, T* translation_out, const T* angles, const T* translation) {
  T rotation[9], inverse[9];
  Cvt_Angles_To_Rotation(rotation, angles);
  Inverse_RT(inverse, translation_out, rotation, translation);
  Cvt_Rotation_To_Angles(inverse, angles_out);
}

template <typename T>
void Inverse_Angles_InPlace(T* angles, T* translation) {
  Inverse_Angles(angles, translation, angles, translation);
}

inline constexpr auto Mat_Determinant_3by3_DB = Mat_Determinant_3by3<double>;
inline constexpr auto Inv_Mat_3by3_DB = Inv_Mat_3by3<double>;
inline constexpr auto Transpose_Mat_DB = Transpose_Mat<double>;
inline constexpr auto Transpose_Mat_3by3_DB = Transpose_Mat_3by3<double>;
inline constexpr auto Transpose_Mat_3by3_InPlace_DB = Transpose_Mat_3by3_InPlace<double>;
inline constexpr auto Mat_Mul_3by3_DB = Mat_Mul_3by3<double>;
inline constexpr auto Mat_Mul_Vec_3by3_DB = Mat_Mul_Vec_3by3<double>;
inline constexpr auto Inverse_RT_DB = Inverse_RT<double>;
inline constexpr auto Inverse_RT_InPlace_DB = Inverse_RT_InPlace<double>;
inline constexpr auto Cvt_Angles_To_Rotation_DB = Cvt_Angles_To_Rotation<double>;
inline constexpr auto Cvt_Rotation_To_Angles_DB = Cvt_Rotation_To_Angles<double>;
inline constexpr auto Inverse_Angles_DB = Inverse_Angles<double>;
inline constexpr auto Inverse_Angles_InPlace_DB = Inverse_Angles_InPlace<double>;

}  // namespace qm
