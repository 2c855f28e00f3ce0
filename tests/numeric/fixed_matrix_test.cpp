/*
 * Runs the fixed-size matrix routines on random matrices and compares them with OpenCV, which
 * reads and writes the same storage through View. Singular or mismatched operands must leave the
 * output as it was.
 */
#include "src/numeric/fixed_matrix.h"

#include "tests/numeric/opencv_oracle.h"

namespace qm {
namespace {

// Shares m's memory and must not outlive it. The step is a full row of the fixed array, however
// few columns are in use.
cv::Mat View(__QM_MAT__& m) { return {m.rows, m.cols, CV_64F, m.data, sizeof m.data[0]}; }

__QM_MAT__ Fixed(const cv::Mat& values) {
  __QM_MAT__ m{};
  // View takes its size from m, so this comes first; with another size copyTo would allocate a new
  // buffer and leave m unfilled.
  matSet(&m, values.rows, values.cols);
  values.copyTo(View(m));
  return m;
}

TEST(FixedMatrix, AgreesWithOpenCv) {
  for (const int n : {1, 2, 3, 6}) {
    const cv::Mat a = WellConditioned(n), wide = Random(n, 8);
    const __QM_MAT__ m = Fixed(a), w = Fixed(wide), positive = Fixed(a * a.t());
    __QM_MAT__ out = m;
    EXPECT_NEAR(::getDeterminant(&m), cv::determinant(a), 1e-10);
    EXPECT_EQ(::matInverse(&m, &out), 1);
    EXPECT_TRUE(Near(View(out), a.inv(), 1e-10));
    matMul(&m, &w, &out);
    EXPECT_TRUE(Near(View(out), a * wide, 1e-10));
    ::matCholesky(&positive, &out);
    EXPECT_TRUE(Near(View(out) * View(out).t(), a * a.t(), 1e-10));
    // The factor is lower triangular, so its first row holds just the diagonal element.
    EXPECT_EQ(cv::countNonZero(View(out).row(0)), 1);
  }
}

TEST(FixedMatrix, RefusalsLeaveTheOutput) {
  const __QM_MAT__ singular = Fixed(Rows(2, {1, 2, 2, 4})), row = Fixed(Rows(1, {1, 2}));
  __QM_MAT__ out = Fixed(Rows(1, {9}));
  EXPECT_EQ(::matInverse(&singular, &out), 0);
  EXPECT_EQ(matAdd(&singular, &row, &out), 0);
  matMul(&singular, &row, &out);
  EXPECT_TRUE(Near(View(out), Rows(1, {9}), 0));
}

}  // namespace
}  // namespace qm
