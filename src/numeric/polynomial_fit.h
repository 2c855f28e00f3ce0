// Least-squares polynomials x(y): lane lines over image rows, box measures over time.
#pragma once

#include <algorithm>
#include <array>

namespace qm {

inline constexpr int kMaxPolynomialTerms = 64;

namespace detail {

/// Polynomials that are orthogonal over a set of abscissae, given by their recurrence
/// p[k + 1](y) = (y - centre[k]) p[k](y) - damping[k] p[k - 1](y), with p[0] = 1.
struct OrthogonalBasis {
  std::array<double, kMaxPolynomialTerms> centre;
  std::array<double, kMaxPolynomialTerms> damping;

  double Evaluate(int degree, double y) const;

  /// Adds the sum of weights[k] p[k], k < `terms`, to `coefficients`, as ascending powers of y.
  void AddInPowerForm(const double* weights, int terms, double* coefficients) const;
};

}  // namespace detail

/// Fits x = c[0] + c[1] y + ... with `terms` coefficients to `count` points of any type that has
/// members `x` and `y`. Coefficients that the points do not determine (there are too few distinct
/// y) are 0. Projecting onto orthogonal polynomials avoids the ill-conditioned normal equations.
/// Re-entrant; allocates nothing.
template <typename Point>
void FitPolynomial(const Point* points, int count, int terms, double* coefficients) {
  // A polynomial that has shrunk by more than this against its predecessor is rounding noise.
  constexpr double kSquaredNoiseRatio = 1e-20;
  detail::OrthogonalBasis basis;
  std::array<double, kMaxPolynomialTerms> weights;
  double previous_norm = 0.0, noise = 0.0;
  int k = 0;
  for (; k < std::min({terms, count, kMaxPolynomialTerms}); ++k) {
    double norm = 0.0, first_moment = 0.0, second_moment = 0.0, projection = 0.0;
    for (int i = 0; i < count; ++i) {
      const auto y = static_cast<double>(points[i].y);
      const double p = basis.Evaluate(k, y);
      norm += p * p;
      first_moment += y * p * p;
      second_moment += y * y * p * p;
      projection += static_cast<double>(points[i].x) * p;
    }
    if (norm <= noise) break;
    weights[k] = projection / norm;
    basis.centre[k] = first_moment / norm;
    basis.damping[k] = k > 0 ? norm / previous_norm : 0.0;
    previous_norm = norm;
    noise = kSquaredNoiseRatio * second_moment;
  }
  std::fill_n(coefficients, terms, 0.0);
  basis.AddInPowerForm(weights.data(), k, coefficients);
}

/// c[0] + c[1] y + ... with `terms` coefficients.
double EvaluatePolynomial(const double* coefficients, int terms, double y);

}  // namespace qm
