/*
 * Measures and scales vectors, and converts between angle-axis pairs and rotation matrices, with
 * one template body behind each float and double pair. Scaling and the cross product take the
 * orientation from the first input and impose it on the output, whose own shape is not consulted.
 * Angle and axis become a matrix through a single formula, while the way back chooses among three
 * cases: a general angle, none, or a half-turn.
 */
#include "src/numeric/matrix_rotation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "src/numeric/matrix_detail.h"

namespace qm {
namespace {

template <typename T>
using Vector3 = std::array<T, 3>;

bool IsColumn(const qmMat& v) { return v.cols < v.rows; }

int Length(const qmMat& v) { return IsColumn(v) ? v.rows : v.cols; }

// The orientation is passed in, not derived from `v`, so that an output can be laid out like an
// input.
float& Element(const qmMat& v, bool column, int i) { return column ? v.data[i][0] : v.data[0][i]; }

template <typename T>
Vector3<T> Load(const qmMat& v, bool column) {
  return {Element(v, column, 0), Element(v, column, 1), Element(v, column, 2)};
}

template <typename T>
qmMat* Store(const Vector3<T>& values, bool column, qmMat* v) {
  for (int i = 0; i < 3; ++i) Element(*v, column, i) = static_cast<float>(values[i]);
  return v;
}

template <typename T>
qmMat* Store(const T (&values)[3][3], qmMat* m) {
  return detail::Generate(3, 3, m, [&](int i, int j) { return values[i][j]; });
}

template <typename T>
T Norm(const qmMat& v, int take_root) {
  T sum = 0;
  for (int i = 0; i < Length(v); ++i) {
    // Widening before the product matters in double: 1e30f squared would overflow a float.
    const T x = Element(v, IsColumn(v), i);
    sum += x * x;
  }
  return take_root == 1 ? std::sqrt(sum) : sum;
}

template <typename T>
qmMat* Normalize(const qmMat& a, T least_norm, qmMat* b) {
  // The floor keeps a zero vector zero where a division by its norm would give NaN. The norm is
  // complete before the first write, so `b` may be `a`: (3, 0, 4) has norm 5 and becomes (0.6, 0,
  // 0.8).
  const T norm = std::max(Norm<T>(a, 1), least_norm);
  const bool column = IsColumn(a);
  for (int i = 0; i < Length(a); ++i) {
    Element(*b, column, i) = static_cast<float>(T{Element(a, column, i)} / norm);
  }
  return b;
}

template <typename T>
qmMat* RotationAbout(T angle, const qmMat& axis, qmMat* rotation) {
  const auto [x, y, z] = Load<T>(axis, IsColumn(axis));
  const T c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  // A quarter-turn about z has c = 0, s = 1, t = 1 and gives {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}.
  // An axis that is not of unit length would not yield a rotation.
  const T r[3][3] = {{x * x * t + c, x * y * t - z * s, x * z * t + y * s},
                     {x * y * t + z * s, y * y * t + c, y * z * t - x * s},
                     {x * z * t - y * s, y * z * t + x * s, z * z * t + c}};
  return Store(r, rotation);
}

/// A half-turn about n is 2 n n' - I, so any row of (R + I) / 2 is a multiple of the axis.
template <typename T>
Vector3<T> HalfTurnAxis(const qmMat& rotation, T epsilon) {
  // Element (i, j) of n n', averaged over the symmetric pair to even out rounding.
  const auto outer = [&](int i, int j) {
    return (T{rotation.data[i][j]} + T{rotation.data[j][i]} + (i == j ? T{2} : T{0})) / 4;
  };
  const T xx = outer(0, 0), yy = outer(1, 1), zz = outer(2, 2);
  // The strict comparisons send ties to row 2. It is therefore the largest diagonal entry except
  // when xx and yy tie above it.
  const int row = (xx > yy && xx > zz) ? 0 : (yy > zz && yy > xx) ? 1 : 2;
  if (outer(row, row) >= epsilon) {
    // The root gives this component a positive sign and the division gives the others theirs
    // relative to it; n and -n describe the same half-turn.
    const T component = std::sqrt(outer(row, row));
    return {outer(row, 0) / component, outer(row, 1) / component, outer(row, 2) / component};
  }
  // The row is empty because the other two components tie: the axis is a diagonal between them.
  constexpr T kDiagonal = 0.7071f;
  Vector3<T> axis = {kDiagonal, kDiagonal, kDiagonal};
  axis[row] = 0;
  // The sign of n_x n_y tells the two diagonals apart: xx = yy = 0.5 with an xy entry of -0.5
  // gives (0.7071, -0.7071, 0).
  if (row == 2 && outer(0, 1) < 0) axis[1] = -kDiagonal;
  return axis;
}

template <typename T>
T AngleAxis(const qmMat& rotation, T epsilon, qmMat* axis) {
  const auto m = [&](int i, int j) { return T{rotation.data[i][j]}; };
  const T twice_cosine = m(0, 0) + m(1, 1) + m(2, 2) - 1;
  // The antisymmetric part is the axis times twice the sine. Unlike the trace, it stays accurate
  // for the tiny rotations between two frames.
  const T x = m(2, 1) - m(1, 2), y = m(0, 2) - m(2, 0), z = m(1, 0) - m(0, 1);
  const bool symmetric = std::abs(x) < epsilon && std::abs(y) < epsilon && std::abs(z) < epsilon;
  if (!symmetric) {
    // At least one difference reaches `epsilon` here, so the divisor is not zero. Both arguments
    // of atan2 carry the same factor 2, which cancels: the quarter-turn about z has 2 and 0, hence
    // pi/2.
    const T twice_sine = std::sqrt(x * x + y * y + z * z);
    Store<T>({x / twice_sine, y / twice_sine, z / twice_sine}, true, axis);
    return std::atan2(twice_sine, twice_cosine);
  }
  // With a sine near zero, the cosine is near 1 for no rotation and near -1 for a half-turn.
  if (twice_cosine > 0) {
    Store<T>({1, 0, 0}, true, axis);
    return 0;
  }
  Store(HalfTurnAxis(rotation, epsilon), true, axis);
  return static_cast<T>(M_PI);
}

}  // namespace

float qmMatNorm(const qmMat* v, int take_root) { return Norm<float>(*v, take_root); }

double qmMatNormDouble(const qmMat* v, int take_root) { return Norm<double>(*v, take_root); }

qmMat* qmMatNormalize(const qmMat* a, qmMat* b) { return Normalize(*a, 1e-6f, b); }

qmMat* qmMatNormalizeDouble(const qmMat* a, qmMat* b) { return Normalize(*a, 1e-9, b); }

qmMat* qmMatCross3d(const qmMat* a, const qmMat* b, qmMat* c) {
  const bool column = IsColumn(*a);
  // Both operands are copied before the store, so `c` may be either of them.
  const auto [ax, ay, az] = Load<float>(*a, column);
  const auto [bx, by, bz] = Load<float>(*b, column);
  return Store<float>({ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx}, column, c);
}

qmMat* qmMatSkew(const qmMat* v, qmMat* s) {
  const auto [x, y, z] = Load<float>(*v, true);
  const float skew[3][3] = {{0, -z, y}, {z, 0, -x}, {-y, x, 0}};
  return Store(skew, s);
}

qmMat* qmMatRotationMatrix(float angle, const qmMat* axis, qmMat* rotation) {
  return RotationAbout(angle, *axis, rotation);
}

qmMat* qmMatRotationMatrixDouble(double angle, const qmMat* axis, qmMat* rotation) {
  return RotationAbout(angle, *axis, rotation);
}

float qmMatAngleAxisFromRotationMatrix(const qmMat* rotation, qmMat* axis) {
  return AngleAxis(*rotation, 1e-6f, axis);
}

double qmMatAngleAxisFromRotationMatrixDouble(const qmMat* rotation, qmMat* axis) {
  return AngleAxis(*rotation, 1e-12, axis);
}

}  // namespace qm
