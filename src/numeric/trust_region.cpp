#include "src/numeric/trust_region.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace qm {
namespace {

template <typename T>
T Square(T x) {
  return x * x;
}

/// A sum of squares held relative to its largest term.
template <typename T>
class ScaledSquares {
 public:
  void Add(T magnitude) {
    if (magnitude > largest_) {
      relative_sum_ = 1 + relative_sum_ * Square(largest_ / magnitude);
      largest_ = magnitude;
    } else if (magnitude != 0) {
      relative_sum_ += Square(magnitude / largest_);
    }
  }
  T Root() const { return largest_ * std::sqrt(relative_sum_); }

 private:
  T largest_ = 0;
  T relative_sum_ = 0;
};

/// An upper triangle whose diagonal may lie apart from the rest: R itself, or S in the transposed
/// place below it.
template <typename T>
struct Triangle {
  int n;
  T* cells;
  int row_step;
  int column_step;
  T* diagonal;
  int diagonal_step;

  static Triangle Upper(int n, T* r, int stride) { return {n, r, 1, stride, r, stride + 1}; }
  static Triangle Below(int n, T* r, int stride, T* diagonal) {
    return {n, r, stride, 1, diagonal, 1};
  }

  T& operator()(int i, int j) const {
    return i == j ? diagonal[i * diagonal_step] : cells[i * row_step + j * column_step];
  }

  /// The size of the leading part without a zero on its diagonal.
  int Rank() const {
    int rank = 0;
    while (rank < n && (*this)(rank, rank) != 0) ++rank;
    return rank;
  }

  /// Replaces `b` by the solution of U x = b on the non-singular part, and by 0 beyond it.
  void Solve(T* b) const {
    const int rank = Rank();
    std::fill(b + rank, b + n, T{0});
    for (int i = rank - 1; i >= 0; --i) {
      for (int j = i + 1; j < rank; ++j) b[i] -= (*this)(i, j) * b[j];
      b[i] /= (*this)(i, i);
    }
  }

  /// Replaces `b` by the solution of U' x = b.
  void SolveTransposed(T* b) const {
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < j; ++i) b[j] -= (*this)(i, j) * b[i];
      b[j] /= (*this)(j, j);
    }
  }
};

/// The plane rotation that folds (a, b), b != 0, onto the first axis.
template <typename T>
class Givens {
 public:
  Givens(T a, T b) {
    if (std::abs(a) < std::abs(b)) {
      const T cotangent = a / b;
      sine_ = 1 / std::sqrt(1 + Square(cotangent));
      cosine_ = sine_ * cotangent;
    } else {
      const T tangent = b / a;
      cosine_ = 1 / std::sqrt(1 + Square(tangent));
      sine_ = cosine_ * tangent;
    }
  }

  void Apply(T& a, T& b) const {
    const T first = cosine_ * a + sine_ * b;
    b = cosine_ * b - sine_ * a;
    a = first;
  }

 private:
  T cosine_;
  T sine_;
};

/// Adds the equation `weight` * x[column] = 0 to the system s x = `rhs`, keeping it triangular.
/// `row` is room for the equation while it is rotated away.
template <typename T>
void AddDampingRow(const Triangle<T>& s, T* rhs, int column, T weight, T* row) {
  std::fill(row + column, row + s.n, T{0});
  row[column] = weight;
  T row_rhs = 0;
  for (int k = column; k < s.n; ++k) {
    if (row[k] == 0) continue;
    const Givens<T> rotation(s(k, k), row[k]);
    for (int j = k; j < s.n; ++j) rotation.Apply(s(k, j), row[j]);
    rotation.Apply(rhs[k], row_rhs);
  }
}

/// Turns `x` into the Householder vector that folds it onto its first axis, and returns where on
/// that axis it lands.
template <typename T>
T MakeReflection(int size, T* x) {
  const T norm = levmarqdt_enorm(size, x);
  if (norm == 0) return 0;
  const T signed_norm = x[0] < 0 ? -norm : norm;
  for (int i = 0; i < size; ++i) x[i] /= signed_norm;
  x[0] += 1;
  return -signed_norm;
}

/// Takes the first of `size` elements out of the column's `running` norm. When cancellation has
/// eaten most of the `reference` norm that it started from, both are measured afresh.
template <typename T>
void ShortenNorm(int size, const T* column, T* running, T* reference) {
  if (*running == 0) return;
  *running *= std::sqrt(std::max(T{0}, 1 - Square(column[0] / *running)));
  if (0.05 * double{Square(*running / *reference)} <= kLevmarqtResolution) {
    *running = *reference = levmarqdt_enorm(size - 1, column + 1);
  }
}

/// The scaled length of the damped step, as a function of the damping parameter.
template <typename T>
struct StepModel {
  Triangle<T> r;
  Triangle<T> s;
  const int* pivots;
  const T* scale;
  const T* qtf;
  T* step;
  T* scaled_step;
  T* work;

  T TakeUndampedStep() const {
    std::copy_n(qtf, r.n, work);
    r.Solve(work);
    for (int j = 0; j < r.n; ++j) step[pivots[j]] = work[j];
    return ScaleStep();
  }

  T TakeDampedStep(T parameter) const {
    const T root = std::sqrt(parameter);
    for (int j = 0; j < r.n; ++j) work[j] = root * scale[j];
    levmarqdt_qrsolv(r.n, r.cells, r.column_step, pivots, work, qtf, step, s.diagonal, scaled_step);
    return ScaleStep();
  }

  T ScaleStep() const {
    for (int j = 0; j < r.n; ++j) scaled_step[j] = scale[j] * step[j];
    return levmarqdt_enorm(r.n, scaled_step);
  }

  /// The change of the parameter by Newton's method on 1 / length - 1 / radius, which is nearly
  /// linear in it. `factor` is the triangle that the current step was solved with.
  T NewtonCorrection(const Triangle<T>& factor, T length, T radius) const {
    for (int j = 0; j < r.n; ++j) work[j] = scale[pivots[j]] * (scaled_step[pivots[j]] / length);
    factor.SolveTransposed(work);
    const T norm = levmarqdt_enorm(r.n, work);
    return (length - radius) / radius / norm / norm;
  }

  /// The norm of the scaled gradient J' f / D.
  T GradientNorm() const {
    for (int j = 0; j < r.n; ++j) {
      work[j] = std::inner_product(qtf, qtf + j + 1, &r(0, j), T{0}) / scale[pivots[j]];
    }
    return levmarqdt_enorm(r.n, work);
  }
};

}  // namespace

template <typename T>
T levmarqdt_enorm(int n, const T* x) {
  if (n <= 0) return 0;
  // Between these, n squares can be summed in float as they are.
  const auto tiny = static_cast<T>(3.834e-20);
  const auto huge = static_cast<T>(1.304e19 / n);
  ScaledSquares<T> small, total;
  T plain_sum = 0;
  for (int i = 0; i < n; ++i) {
    const T magnitude = std::abs(x[i]);
    if (magnitude <= tiny) {
      small.Add(magnitude);
    } else if (magnitude >= huge) {
      total.Add(magnitude);
    } else {
      plain_sum += Square(magnitude);
    }
  }
  total.Add(std::sqrt(plain_sum));
  total.Add(small.Root());
  return total.Root();
}

template <typename T>
void ApplyReflection(int m, const T* factors, int j, T* x) {
  const T* v = factors + j * m;
  if (v[j] == 0) return;
  const T along = std::inner_product(v + j, v + m, x + j, T{0}) / v[j];
  for (int i = j; i < m; ++i) x[i] -= along * v[i];
}

template <typename T>
void levmarqdt_qrfac(int m, int n, T* a, int* pivots, T* r_diagonal, T* column_norms, T* work) {
  // Until its column is reached, a diagonal entry holds the norm of what is left of that column.
  T* const running = r_diagonal;
  T* const reference = work;
  const auto column = [=](int j) { return a + j * m; };
  for (int j = 0; j < n; ++j) {
    column_norms[j] = running[j] = reference[j] = levmarqdt_enorm(m, column(j));
    pivots[j] = j;
  }
  for (int j = 0; j < n; ++j) {
    const auto longest = static_cast<int>(std::max_element(running + j, running + n) - running);
    if (longest != j) {
      std::swap_ranges(column(j), column(j + 1), column(longest));
      std::swap(pivots[j], pivots[longest]);
      std::swap(running[j], running[longest]);
      std::swap(reference[j], reference[longest]);
    }
    r_diagonal[j] = MakeReflection(m - j, column(j) + j);
    if (r_diagonal[j] == 0) continue;
    for (int k = j + 1; k < n; ++k) {
      ApplyReflection(m, a, j, column(k));
      ShortenNorm(m - j, column(k) + j, &running[k], &reference[k]);
    }
  }
}

template <typename T>
void levmarqdt_qrsolv(int n, T* r, int stride, const int* pivots, const T* damping, const T* qtf,
                      T* x, T* s_diagonal, T* work) {
  const auto upper = Triangle<T>::Upper(n, r, stride);
  const auto s = Triangle<T>::Below(n, r, stride, s_diagonal);
  for (int i = 0; i < n; ++i) {
    for (int j = i; j < n; ++j) s(i, j) = upper(i, j);
  }
  std::copy_n(qtf, n, work);
  for (int j = 0; j < n; ++j) AddDampingRow(s, work, j, damping[pivots[j]], x);
  s.Solve(work);
  for (int j = 0; j < n; ++j) x[pivots[j]] = work[j];
}

template <typename T>
void levmarqdt_lmpar(int n, T* r, int stride, const int* pivots, const T* scale, const T* qtf,
                     T radius, T* parameter, T* step, T* s_diagonal, T* work, T* scaled_step) {
  constexpr auto kSlack = static_cast<T>(0.1);
  constexpr auto kSmallest = static_cast<T>(kLevmarqtSmallestNorm);
  constexpr int kMaxIterations = 11;
  const StepModel<T> model = {Triangle<T>::Upper(n, r, stride),
                              Triangle<T>::Below(n, r, stride, s_diagonal),
                              pivots,
                              scale,
                              qtf,
                              step,
                              scaled_step,
                              work};
  T& p = *parameter;

  T length = model.TakeUndampedStep();
  if (length - radius <= kSlack * radius) {
    p = 0;
    return;
  }

  // Bracket the parameter: Newton's step from 0 falls short of it, the gradient bounds it above.
  T lower = model.r.Rank() == n ? model.NewtonCorrection(model.r, length, radius) : T{0};
  const T gradient_norm = model.GradientNorm();
  T upper = gradient_norm / radius;
  if (upper == 0) upper = kSmallest / std::min(radius, kSlack);
  p = std::min(std::max(p, lower), upper);
  if (p == 0) p = gradient_norm / length;

  for (int iteration = 1;; ++iteration) {
    if (p == 0) p = std::max(kSmallest, static_cast<T>(0.001) * upper);
    const T previous_excess = length - radius;
    length = model.TakeDampedStep(p);
    const T excess = length - radius;
    // With a singular R the step may stay inside the region however little it is damped.
    const bool cannot_reach = lower == 0 && excess <= previous_excess && previous_excess < 0;
    if (std::abs(excess) <= kSlack * radius || cannot_reach || iteration == kMaxIterations) return;
    if (excess > 0) {
      lower = std::max(lower, p);
    } else {
      upper = std::min(upper, p);
    }
    p = std::max(lower, p + model.NewtonCorrection(model.s, length, radius));
  }
}

template float levmarqdt_enorm(int, const float*);
template double levmarqdt_enorm(int, const double*);
template void ApplyReflection(int, const float*, int, float*);
template void ApplyReflection(int, const double*, int, double*);
template void levmarqdt_qrfac(int, int, float*, int*, float*, float*, float*);
template void levmarqdt_qrfac(int, int, double*, int*, double*, double*, double*);
template void levmarqdt_qrsolv(int, float*, int, const int*, const float*, const float*, float*,
                               float*, float*);
template void levmarqdt_qrsolv(int, double*, int, const int*, const double*, const double*, double*,
                               double*, double*);
template void levmarqdt_lmpar(int, float*, int, const int*, const float*, const float*, float,
                              float*, float*, float*, float*, float*);
template void levmarqdt_lmpar(int, double*, int, const int*, const double*, const double*, double,
                              double*, double*, double*, double*, double*);

}  // namespace qm
