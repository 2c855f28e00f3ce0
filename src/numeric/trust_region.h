// The linear algebra of one Levenberg-Marquardt iteration, for float and double. Matrices are
// column-major, with `stride` elements from one column to the next. Re-entrant; nothing allocates.
#pragma once

namespace qm {

/// The resolution of the arithmetic and the smallest norm told from zero, in both precisions.
inline constexpr double kLevmarqtResolution = 1.2e-16;
inline constexpr double kLevmarqtSmallestNorm = 1e-38;

/// The Euclidean norm, safe from overflow and underflow of the squares.
template <typename T>
T levmarqdt_enorm(int n, const T* x);

/// Factorises the m x n matrix `a` as a P = Q R in place, taking the longest remaining column
/// first. Column j of a P is column pivots[j] of `a`. R lies above the diagonal of `a` and in
/// `r_diagonal`; from the diagonal down, column j holds the Householder vector v of the reflection
/// I - v v' / v[0]. `column_norms` are those of the input; `work` has n elements.
template <typename T>
void levmarqdt_qrfac(int m, int n, T* a, int* pivots, T* r_diagonal, T* column_norms, T* work);

/// Applies reflection j of such a factorisation to the m elements of `x`.
template <typename T>
void ApplyReflection(int m, const T* factors, int j, T* x);

/// Minimises |J x - f|^2 + |D x|^2, given J P = Q R, the first n elements `qtf` of Q' f, and
/// D = diag(`damping`). `r` holds R in its upper triangle, which is kept. The triangle S with
/// S' S = R' R + P' D D P is left transposed below the diagonal and in `s_diagonal`.
template <typename T>
void levmarqdt_qrsolv(int n, T* r, int stride, const int* pivots, const T* damping, const T* qtf,
                      T* x, T* s_diagonal, T* work);

/// Finds the `parameter` p >= 0 for which the minimiser `step` of |J x - f|^2 + p |D x|^2, with
/// D = diag(`scale`), ends within a tenth of the trust `radius`: |D x| = radius, or p = 0 when the
/// undamped step is shorter. On entry `parameter` is a first guess. `scaled_step` receives D x.
template <typename T>
void levmarqdt_lmpar(int n, T* r, int stride, const int* pivots, const T* scale, const T* qtf,
                     T radius, T* parameter, T* step, T* s_diagonal, T* work, T* scaled_step);

inline constexpr auto dax_levmarqdt_enorm = levmarqdt_enorm<float>;
inline constexpr auto dax_levmarqdt_qrfac = levmarqdt_qrfac<float>;
inline constexpr auto dax_levmarqdt_qrsolv = levmarqdt_qrsolv<float>;
inline constexpr auto dax_levmarqdt_lmpar = levmarqdt_lmpar<float>;

}  // namespace qm
