/*
 * Compares polynomial fits of x as a function of y with an SVD least-squares solution from OpenCV,
 * then checks what happens when the points cannot determine all coefficients.
 */
#include "src/numeric/polynomial_fit.h"

#include <cmath>

#include "tests/numeric/opencv_oracle.h"

namespace qm {
namespace {

TEST(PolynomialFit, AgreesWithLeastSquaresOverImageRows) {
  constexpr int kCount = 40;
  cv::RNG noise(1);
  std::vector<cv::Point> points;
  for (int i = 0; i < kCount; ++i)
    points.emplace_back(100 + i * i / 8 + noise.uniform(-3, 3), 200 + 4 * i);

  for (const int terms : {1, 2, 3, 5}) {
    cv::Mat1d powers(kCount, terms), x(kCount, 1), solution;
    for (int i = 0; i < kCount; ++i) {
      x(i) = points[i].x;
      // Mapping y from 200..356 to about -1..1 keeps the powers well conditioned. The coefficients
      // then differ from those of FitPolynomial, so the curves' values are compared instead.
      for (int k = 0; k < terms; ++k) powers(i, k) = std::pow((points[i].y - 280) / 80.0, k);
    }
    cv::solve(powers, x, solution, cv::DECOMP_SVD);
    const cv::Mat1d expected = powers * solution;

    std::vector<double> c(terms);
    FitPolynomial(points.data(), kCount, terms, c.data());
    for (int i = 0; i < kCount; ++i) {
      ASSERT_NEAR(EvaluatePolynomial(c.data(), terms, points[i].y), expected(i), 1e-7) << terms;
    }
  }
}

TEST(PolynomialFit, UndeterminedCoefficientsAreZero) {
  // The x values at y = 100 average 2 and those at 110 are 7, giving x = -48 + 0.5y. Two distinct
  // rows fix two coefficients; the others must be zero, as must all four without points.
  const cv::Point2f two_rows[] = {{1, 100}, {3, 100}, {2, 100}, {7, 110}, {7, 110}};
  cv::Vec4d c = cv::Vec4d::all(NAN);
  FitPolynomial(two_rows, 5, 4, c.val);
  EXPECT_TRUE(Near(c, cv::Vec4d(-48, 0.5, 0, 0), 1e-9));
  FitPolynomial(two_rows, 0, 4, c.val);
  EXPECT_TRUE(Near(c, cv::Vec4d(), 0));
}

}  // namespace
}  // namespace qm
