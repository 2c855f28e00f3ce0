/*
 * Evaluates fitted polynomials, either through their orthogonal recurrence or from plain
 * coefficients, and converts the first form into the second.
 */
#include "src/numeric/polynomial_fit.h"

#include <utility>

namespace qm {
namespace detail {

double OrthogonalBasis::Evaluate(int degree, double y) const {
  double previous = 0.0, current = 1.0;
  for (int k = 0; k < degree; ++k) {
    previous = std::exchange(current, (y - centre[k]) * current - damping[k] * previous);
  }
  return current;
}

void OrthogonalBasis::AddInPowerForm(const double* weights, int terms, double* coefficients) const {
  // The last pass raises the degree to `terms`, hence the extra element.
  std::array<double, kMaxPolynomialTerms + 1> previous{}, current{1.0};
  for (int k = 0; k < terms; ++k) {
    for (int power = 0; power <= k; ++power) coefficients[power] += weights[k] * current[power];
    // Runs downwards because `raised` needs the old value of the next lower power.
    for (int power = k + 1; power >= 0; --power) {
      const double raised = power > 0 ? current[power - 1] : 0.0;
      const double next = raised - centre[k] * current[power] - damping[k] * previous[power];
      previous[power] = std::exchange(current[power], next);
    }
  }
}

}  // namespace detail

double EvaluatePolynomial(const double* coefficients, int terms, double y) {
  double x = 0.0;
  // Horner's scheme: coefficients {1, 2, 3} at y = 2 go through 3 and 8 to 17.
  for (int power = terms - 1; power >= 0; --power) x = x * y + coefficients[power];
  return x;
}

}  // namespace qm
