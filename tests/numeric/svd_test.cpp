/*
 * Tests two singular value decompositions: svd, which works in place on flat arrays with a fixed
 * row stride, and computeSVD, which takes row pointers and returns sorted values. Both are judged
 * by the identities a decomposition must satisfy and by OpenCV's singular values, on full-rank and
 * rank-deficient samples.
 */
#include "src/numeric/svd.h"

#include "tests/numeric/opencv_oracle.h"

namespace qm {
namespace {

/// Full rank, and the ways of losing it that put a zero on the bidiagonal.
std::vector<cv::Mat1d> Samples(int m, int n) {
  std::vector<cv::Mat1d> samples = {cv::Mat1d::zeros(m, n), cv::Mat1d::eye(m, n)};
  for (int i = 0; i < 10; ++i) samples.push_back(Random(m, n));
  samples.push_back(Random(m, 1) * Random(1, n));
  // The column shares its cells with the stored matrix, so clearing it changes the sample.
  for (int j = 0; j < n; ++j) samples.emplace_back(Random(m, n)).col(j).setTo(0);
  return samples;
}

TEST(Svd, InPlaceFormReproducesTheMatrixWithOpenCvsValues) {
  for (const auto& [m, n] : {std::pair{1, 1}, {2, 2}, {5, 4}, {9, 9}, {24, 9}}) {
    for (const cv::Mat1d& a : Samples(m, n)) {
      // Rows lie kSvdStride apart whatever n is, so u and v are views of the first n columns of
      // wider matrices.
      cv::Mat1d u = cv::Mat1d(m, kSvdStride).colRange(0, n);
      cv::Mat1d v = cv::Mat1d(n, kSvdStride).colRange(0, n);
      cv::Mat1d w(n, 1);
      a.copyTo(u);
      ASSERT_EQ(svd(u[0], m, n, w[0], v[0]), 0);
      ASSERT_TRUE(Near(u * cv::Mat::diag(w) * v.t(), a, 1e-10));
      ASSERT_TRUE(Near(u.t() * u, cv::Mat1d::eye(n, n), 1e-10));
      ASSERT_TRUE(Near(v.t() * v, cv::Mat1d::eye(n, n), 1e-10));
      // The values come unsorted. Sorting must wait until the product is checked, because their
      // order matches the columns of u and v.
      cv::sort(w, w, cv::SORT_EVERY_COLUMN | cv::SORT_DESCENDING);
      ASSERT_TRUE(Near(w, cv::SVD(a, cv::SVD::NO_UV).w, 1e-10));
    }
  }
}

TEST(Svd, SortedFormGivesOpenCvsValuesAndSignedDirections) {
  for (const auto& [m, n] : {std::pair{2, 2}, {3, 3}, {256, 3}}) {
    for (const cv::Mat1d& sample : Samples(m, n)) {
      Shared<float> a(sample), w(n, 1), v(n, n);
      computeSVD(a.get()->data, m, n, w[0], v.get()->data);
      ASSERT_TRUE(Near(w, cv::SVD(sample, cv::SVD::NO_UV).w, 1e-4));
      ASSERT_TRUE(Near(v.t() * v, cv::Mat1d::eye(n, n), 1e-4));
      // No U is returned, so the directions are checked through AᵀAV = V diag(w²).
      ASSERT_TRUE(Near(a.t() * a * v, v * cv::Mat::diag(w.mul(w)), 1e-4 * m));
      for (int j = 0; j < n; ++j) {
        double least, most;
        cv::minMaxLoc(v.col(j), &least, &most);
        // The entry of largest magnitude in a column must be positive, which settles the sign.
        EXPECT_GE(most, -least);
      }
    }
  }
}

TEST(Svd, UnfitShapesTouchNothing) {
  for (const auto& [m, n] : {std::pair{2, 3}, {257, 3}, {4, 4}}) {
    Shared<float> a(Random(m, n)), w(n, 1), v(n, n);
    computeSVD(a.get()->data, m, n, w[0], v.get()->data);
    EXPECT_EQ(cv::countNonZero(w) + cv::countNonZero(v), 0);
  }
  // Null pointers show that the shape is checked before any cell is touched.
  EXPECT_EQ(svd(nullptr, 2, 3, nullptr, nullptr), 1);
  EXPECT_EQ(svd(nullptr, 10, 10, nullptr, nullptr), 2);
}

// Squaring 3e200 directly would overflow a double.
TEST(Svd, HypotenuseSurvivesHugeSides) { EXPECT_DOUBLE_EQ(pythag(3e200, -4e200), 5e200); }

}  // namespace
}  // namespace qm
