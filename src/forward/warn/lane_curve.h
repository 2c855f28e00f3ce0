#pragma once

#include <cmath>

#include "src/common/geometry_types.h"
#include "src/numeric/polynomial_fit.h"

/// Lane lines as polynomials x(y) in ascending powers. Re-entrant.
namespace qm::forward {

/// The radius of curvature of the parabola `c` at `y`; infinite for a straight line.
inline double QmGetLaneRadius(const float (&c)[3], int y) {
  const float bend = 2 * c[2];
  const double slope = c[1] + bend * static_cast<float>(y);
  return std::pow(1 + slope * slope, 1.5) / std::fabs(bend);
}

/// The least-squares polynomial with `terms` coefficients through `count` points.
inline void QmCalculateCurveParameter(const _QM_FLOAT_POINT* points, int terms, int count,
                                      double* coefficients) {
  FitPolynomial(points, count, terms, coefficients);
}

}  // namespace qm::forward
