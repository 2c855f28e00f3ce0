#include "src/numeric/svd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace qm {
namespace {

/// Evenly spaced elements: the tail of a row or of a column.
struct Slice {
  double* first;
  int size;
  int step;

  double& operator[](int i) const { return first[i * step]; }
};

struct Grid {
  double* cells;
  int rows;
  int cols;
  int stride;

  double& operator()(int i, int j) const { return cells[i * stride + j]; }
  Slice Column(int j, int from = 0) const { return {&(*this)(from, j), rows - from, stride}; }
  Slice Row(int i, int from) const { return {&(*this)(i, from), cols - from, 1}; }
};

double Length(Slice x) {
  double scale = 0.0;
  for (int i = 0; i < x.size; ++i) scale += std::abs(x[i]);
  if (scale == 0.0) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < x.size; ++i) sum += (x[i] / scale) * (x[i] / scale);
  return scale * std::sqrt(sum);
}

/// Replaces `x` by the unit normal of the mirror that maps it onto its first axis, and returns
/// where on that axis it lands. A zero `x` stays zero, which Reflect takes as no mirror at all.
double MakeMirror(Slice x) {
  const double image = -std::copysign(Length(x), x[0]);
  if (image == 0.0) return 0.0;
  x[0] -= image;
  const double length = Length(x);
  for (int i = 0; i < x.size; ++i) x[i] /= length;
  return image;
}

void Reflect(Slice normal, Slice x) {
  double along = 0.0;
  for (int i = 0; i < x.size; ++i) along += normal[i] * x[i];
  for (int i = 0; i < x.size; ++i) x[i] -= 2.0 * along * normal[i];
}

/// A plane rotation, and the length of the pair that it was made to fold onto the first axis.
struct Rotation {
  double cosine;
  double sine;
  double length;

  void Apply(double& a, double& b) const {
    const double first = cosine * a + sine * b;
    b = cosine * b - sine * a;
    a = first;
  }
  void Apply(Slice a, Slice b) const {
    for (int i = 0; i < a.size; ++i) Apply(a[i], b[i]);
  }
};

using Hypotenuse = double (*)(double, double);

/// Mirrors bring A to a bidiagonal form; shifted QR sweeps then wear its superdiagonal away.
class Decomposition {
 public:
  /// `u` holds A on entry.
  Decomposition(Grid u, double* w, Grid v, Hypotenuse hypotenuse)
      : u_(u), v_(v), n_(u.cols), diagonal_(w), hypotenuse_(hypotenuse) {}

  void Run(int sweeps_per_value) {
    Bidiagonalise();
    ExpandLeftMirrors();
    for (int last = n_ - 1; last >= 0; --last) Isolate(last, sweeps_per_value);
  }

 private:
  /// Leaves the left mirrors in the columns of `u_`, and multiplies the right ones into `v_`.
  void Bidiagonalise() {
    for (int i = 0; i < n_; ++i) {
      for (int j = 0; j < n_; ++j) v_(i, j) = i == j ? 1.0 : 0.0;
    }
    for (int k = 0; k < n_; ++k) {
      const Slice left = u_.Column(k, k);
      diagonal_[k] = MakeMirror(left);
      norm_ = std::max(norm_, std::abs(diagonal_[k]) + std::abs(above_[k]));
      if (k + 1 == n_) break;
      for (int j = k + 1; j < n_; ++j) Reflect(left, u_.Column(j, k));

      const Slice right = u_.Row(k, k + 1);
      above_[k + 1] = MakeMirror(right);
      for (int i = k + 1; i < u_.rows; ++i) Reflect(right, u_.Row(i, k + 1));
      for (int i = 0; i < n_; ++i) Reflect(right, v_.Row(i, k + 1));
    }
  }

  /// Turns the stored mirrors into their product. Going backwards, each is needed for the last
  /// time just before its own column is overwritten.
  void ExpandLeftMirrors() {
    for (int k = n_ - 1; k >= 0; --k) {
      const Slice normal = u_.Column(k, k);
      for (int j = k + 1; j < n_; ++j) {
        u_(k, j) = 0.0;
        Reflect(normal, u_.Column(j, k));
      }
      const double factor = -2.0 * normal[0];
      for (int i = 0; i < normal.size; ++i) normal[i] *= factor;
      normal[0] += 1.0;
    }
  }

  /// Sweeps until diagonal entry `last` stands alone, which makes it a singular value.
  void Isolate(int last, int sweeps) {
    for (; sweeps > 0; --sweeps) {
      const int first = SplitOffBlock(last);
      if (first == last) return MakeNonNegative(last);
      Sweep(first, last);
    }
  }

  /// The start of the block ending at `last` that has no zero on either diagonal before `last`.
  int SplitOffBlock(int last) {
    int first = last;
    for (; first > 0 && !IsNegligible(above_[first]); --first) {
      if (IsNegligible(diagonal_[first - 1])) {
        EmptyRow(first - 1, last);
        break;
      }
    }
    above_[first] = 0.0;
    return first;
  }

  /// Pushes the one entry of a row with a zero diagonal out to the right.
  void EmptyRow(int row, int last) {
    double stray = above_[row + 1];
    for (int k = row + 1; k <= last && !IsNegligible(stray); ++k) {
      const Rotation rotation = Folding(diagonal_[k], stray);
      diagonal_[k] = rotation.length;
      rotation.Apply(u_.Column(k), u_.Column(row));
      stray = 0.0;
      if (k < last) rotation.Apply(above_[k + 1], stray);
    }
  }

  /// The eigenvalue of the trailing 2 x 2 corner of B'B that is nearer to its last entry.
  double Shift(int last) const {
    const double d0 = diagonal_[last - 1], e0 = above_[last - 1];
    const double d1 = diagonal_[last], e1 = above_[last];
    const double coupling = d0 * e1;
    const double gap = ((d0 - d1) * (d0 + d1) + (e0 - e1) * (e0 + e1)) / (2.0 * coupling);
    return d1 * d1 + e1 * e1 - coupling / (gap + std::copysign(hypotenuse_(gap, 1.0), gap));
  }

  /// One implicit QR step: the shift raises a bulge, which rotations from the right and the left
  /// in turn chase down the band.
  void Sweep(int first, int last) {
    double lead = diagonal_[first] - Shift(last) / diagonal_[first];
    double bulge = above_[first + 1];
    for (int k = first; k < last; ++k) {
      const Rotation right = Folding(lead, bulge);
      if (k > first) above_[k] = right.length;
      double below = 0.0;
      right.Apply(diagonal_[k], above_[k + 1]);
      right.Apply(below, diagonal_[k + 1]);
      right.Apply(v_.Column(k), v_.Column(k + 1));

      const Rotation left = Folding(diagonal_[k], below);
      diagonal_[k] = left.length;
      left.Apply(above_[k + 1], diagonal_[k + 1]);
      left.Apply(u_.Column(k), u_.Column(k + 1));
      lead = above_[k + 1];
      bulge = 0.0;
      if (k + 1 < last) left.Apply(bulge, above_[k + 2]);
    }
  }

  void MakeNonNegative(int k) {
    if (diagonal_[k] >= 0.0) return;
    diagonal_[k] = -diagonal_[k];
    for (int i = 0; i < n_; ++i) v_(i, k) = -v_(i, k);
  }

  Rotation Folding(double a, double b) const {
    const double length = hypotenuse_(a, b);
    return length == 0.0 ? Rotation{1.0, 0.0, 0.0} : Rotation{a / length, b / length, length};
  }

  bool IsNegligible(double x) const { return std::abs(x) + norm_ == norm_; }

  const Grid u_;
  const Grid v_;
  const int n_;
  double* const diagonal_;
  const Hypotenuse hypotenuse_;
  std::array<double, kSvdStride> above_{};  ///< the entry above each diagonal entry
  double norm_ = 0.0;
};

double PlainHypotenuse(double a, double b) { return std::sqrt(a * a + b * b); }

void SwapColumns(double** m, int rows, int a, int b) {
  for (int i = 0; i < rows; ++i) std::swap(m[i][a], m[i][b]);
}

void NegateColumn(double** m, int rows, int column) {
  for (int i = 0; i < rows; ++i) m[i][column] = -m[i][column];
}

}  // namespace

void computeSVD(const float* const* a, int m, int n, float* w, float* const* v) {
  constexpr int kSweepsPerValue = 10;  // bounds the time of a per-frame call
  constexpr int kCols = kComputeSvdMaxCols;
  if (m < n) {
    std::fputs("#rows must be > #cols \n", stderr);
    return;
  }
  if (n <= 0 || n > kCols || m > kComputeSvdMaxRows) return;

  double u_cells[kComputeSvdMaxRows * kCols], v_cells[kCols * kCols], values[kCols];
  double *u_rows[kComputeSvdMaxRows], *v_rows[kCols];
  for (int i = 0; i < m; ++i) {
    u_rows[i] = u_cells + i * kCols;
    std::copy_n(a[i], n, u_rows[i]);
  }
  for (int i = 0; i < n; ++i) v_rows[i] = v_cells + i * kCols;

  Decomposition({u_cells, m, n, kCols}, values, {v_cells, n, n, kCols}, pythag)
      .Run(kSweepsPerValue);
  sortSingularValues(u_rows, m, n, values, v_rows);
  correctMaxValNonNagetiveUV(v_rows, n, n, u_rows, m);

  for (int i = 0; i < n; ++i) {
    w[i] = static_cast<float>(values[i]);
    for (int j = 0; j < n; ++j) v[i][j] = static_cast<float>(v_rows[i][j]);
  }
}

int svd(double* a, int m, int n, double* w, double* v) {
  constexpr int kSweepsPerValue = 30;
  if (m < n) return 1;
  if (n > kSvdStride) return 2;
  Decomposition({a, m, n, kSvdStride}, w, {v, n, n, kSvdStride}, PlainHypotenuse)
      .Run(kSweepsPerValue);
  return 0;
}

double pythag(double a, double b) {
  const double larger = std::max(std::abs(a), std::abs(b));
  if (larger == 0.0) return 0.0;
  const double ratio = std::min(std::abs(a), std::abs(b)) / larger;
  return larger * std::sqrt(1.0 + ratio * ratio);
}

void sortSingularValues(double** u, int m, int n, double* w, double** v) {
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (!(w[i] < w[j])) continue;
      std::swap(w[i], w[j]);
      SwapColumns(u, m, i, j);
      SwapColumns(v, n, i, j);
    }
  }
}

void correctMaxValNonNagetiveUV(double** deciding, int deciding_rows, int cols, double** following,
                                int following_rows) {
  constexpr double kClearlyNegative = -1e-6;
  for (int j = 0; j < cols; ++j) {
    double largest = 0.0;
    for (int i = 0; i < deciding_rows; ++i) {
      if (std::abs(deciding[i][j]) > std::abs(largest)) largest = deciding[i][j];
    }
    if (largest >= kClearlyNegative) continue;
    NegateColumn(deciding, deciding_rows, j);
    NegateColumn(following, following_rows, j);
  }
}

}  // namespace qm
