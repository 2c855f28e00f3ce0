// Singular value decomposition A = U diag(w) V' of small m x n matrices, m >= n, in double
// precision. Both routines are re-entrant and allocate nothing. Their iterations are bounded, and
// a value that has not converged by then is returned as it stands, without a report.
#pragma once

namespace qm {

inline constexpr int kComputeSvdMaxRows = 256;
inline constexpr int kComputeSvdMaxCols = 3;

/// For point sets: `a` and `v` are row tables, and `a` is only read. `w` comes out descending;
/// column k of `v` belongs to w[k] and has its largest entry positive. With m < n, or beyond the
/// limits above, `w` and `v` stay untouched.
void computeSVD(const float* const* a, int m, int n, float* w, float* const* v);

inline constexpr int kSvdStride = 9;

/// For homographies: `a` (m rows) and `v` (n rows) have rows of kSvdStride doubles, and `a` is
/// replaced by U. `w` comes out unsorted; column k of `v` belongs to w[k].
/// Returns 0; 1 when m < n; 2 when n exceeds the stride. A failure touches nothing.
int svd(double* a, int m, int n, double* w, double* v);

/// sqrt(a^2 + b^2) without overflow in the squares.
double pythag(double a, double b);

/// Orders `w` descending, and the columns of `u` (m rows) and `v` (n rows) with it.
void sortSingularValues(double** u, int m, int n, double* w, double** v);

/// Negates a column in both matrices when its largest entry in `deciding` is negative.
void correctMaxValNonNagetiveUV(double** deciding, int deciding_rows, int cols, double** following,
                                int following_rows);
/// The same with the matrices' roles exchanged.
inline void correctMaxValNonNagetiveVU(double** following, int following_rows, int cols,
                                       double** deciding, int deciding_rows) {
  correctMaxValNonNagetiveUV(deciding, deciding_rows, cols, following, following_rows);
}

}  // namespace qm
