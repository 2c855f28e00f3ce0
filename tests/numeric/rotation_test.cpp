/*
 * Checks conversions between rotation matrices, axis-angle pairs and three-angle poses against
 * rotations built by cv::Rodrigues. Conversions are run in both directions, so an error in one
 * shows up as a failed round trip or as a difference from OpenCV. Angles are in radians. Near half
 * turns, near the identity and for singular input, the tests fix which answer is expected.
 */
#include <cmath>
#include <opencv2/calib3d.hpp>

#include "src/numeric/matrix_rotation.h"
#include "src/numeric/rigid_transform.h"
#include "tests/numeric/opencv_oracle.h"

namespace qm {
namespace {

cv::Matx33d Rotation(cv::Vec3d angle_axis) {
  cv::Matx33d r;
  cv::Rodrigues(angle_axis, r);
  return r;
}

TEST(AngleAxis, AgreesWithOpenCvFromTinyAnglesToNearlyAHalfTurn) {
  const cv::Vec3d direction = cv::normalize(cv::Vec3d(2, -3, 6));
  for (const double angle : {1e-5, 2e-4, 5e-4, 0.01, 0.5, 2.0, 3.13}) {
    SCOPED_TRACE(angle);
    Shared<float> axis{cv::Mat(direction)}, row_axis(axis.t()), r(3, 3), found(3, 1);
    qmMatRotationMatrix(static_cast<float>(angle), row_axis.get(), r.get());
    EXPECT_TRUE(Near(r, Rotation(angle * direction), 1e-6));
    // The tolerance is relative. At 1e-5 rad the cosine differs from 1 by 5e-11, which a float
    // near 1 cannot hold, so the angle has to come from the off-diagonal entries.
    EXPECT_NEAR(qmMatAngleAxisFromRotationMatrix(r.get(), found.get()), angle, 1e-5 * angle);
    EXPECT_TRUE(Near(found, axis, 1e-4));

    qmMatRotationMatrixDouble(angle, axis.get(), r.get());
    EXPECT_TRUE(Near(r, Rotation(angle * direction), 1e-6));
    EXPECT_NEAR(qmMatAngleAxisFromRotationMatrixDouble(r.get(), found.get()), angle, 1e-5 * angle);
    EXPECT_TRUE(Near(found, axis, 1e-4));
  }
}

TEST(AngleAxis, HalfTurnsKeepTheirAxis) {
  const cv::Vec3d axes[] = {{0, 0, 1}, {6, -2, 3}, {2, 6, -3}, {1, 1, 0}, {1, -1, 0}, {-1, 0, 1}};
  for (const cv::Vec3d& axis : axes) {
    const cv::Vec3d n = cv::normalize(axis);
    // A half turn is 2nnᵀ - I. It is symmetric, so differences of opposite entries vanish and give
    // no axis. Since n and -n describe the same turn, the listed axes also fix which sign is
    // returned.
    Shared<float> r{cv::Mat(2 * cv::Matx33d(n * n.t()) - cv::Matx33d::eye())}, found(3, 1);
    EXPECT_FLOAT_EQ(qmMatAngleAxisFromRotationMatrix(r.get(), found.get()), M_PI);
    EXPECT_TRUE(Near(found, n, 1e-4));
    EXPECT_DOUBLE_EQ(qmMatAngleAxisFromRotationMatrixDouble(r.get(), found.get()), M_PI);
    EXPECT_TRUE(Near(found, n, 1e-4));
  }
}

TEST(AngleAxis, AnIdentityWithRoundingErrorIsNoHalfTurn) {
  // The trace alone would give a cosine of 0.999999, an angle of about 0.0014. The matrix is
  // symmetric, as a half turn is, but must be reported as angle 0 with the x axis.
  Shared<float> r(Rows(3, {1, 0, 0, 0, 1, 0, 0, 0, 0.999998})), axis(3, 1);
  EXPECT_EQ(qmMatAngleAxisFromRotationMatrix(r.get(), axis.get()), 0);
  EXPECT_EQ(qmMatAngleAxisFromRotationMatrixDouble(r.get(), axis.get()), 0);
  EXPECT_TRUE(Near(axis, Rows(3, {1, 0, 0}), 0));
}

TEST(MatrixVectors, CrossSkewAndNormWorkOnRowsAndColumns) {
  Shared<float> a(Random(3, 1)), b(Random(3, 1)), a_row(a.t()), b_row(b.t());
  Shared<float> column(3, 1), row(1, 3), skew(3, 3), zero(3, 1);
  const cv::Mat expected = a.cross(b);
  qmMatCross3d(a.get(), b.get(), column.get());
  qmMatCross3d(a_row.get(), b_row.get(), row.get());
  qmMatSkew(a.get(), skew.get());
  EXPECT_TRUE(Near(column, expected, 1e-6));
  EXPECT_TRUE(Near(row, expected.t(), 1e-6));
  EXPECT_TRUE(Near(skew * b, expected, 1e-6));

  // With 0 as second argument the result is the squared length.
  EXPECT_NEAR(qmMatNorm(a.get(), 0), a.dot(a), 1e-6);
  qmMatNormalizeDouble(a_row.get(), row.get());
  EXPECT_TRUE(Near(row, a_row / cv::norm(a), 1e-6));
  // A zero vector has no direction; it must come out as zero, not as NaN from a division by zero.
  qmMatNormalize(zero.get(), column.get());
  EXPECT_TRUE(Near(column, zero, 0));
}

template <typename T>
void CheckPoses(double tolerance) {
  using Matrix = cv::Matx<T, 3, 3>;
  using Vector = cv::Vec<T, 3>;
  // Angles are about x, y and z, applied in that order. The middle one stays within a quarter turn
  // of zero, so the same three angles can be recovered from the matrix.
  const Vector angles(2.5, -0.75, -2), translation(1, -2, 3);
  const cv::Matx33d expected =
      Rotation({0, 0, -2}) * Rotation({0, -0.75, 0}) * Rotation({2.5, 0, 0});
  Matrix r, inverse;
  Cvt_Angles_To_Rotation(r.val, angles.val);
  EXPECT_TRUE(Near(r, expected, tolerance));

  Vector a, t;
  Cvt_Rotation_To_Angles(r.val, a.val);
  EXPECT_TRUE(Near(a, angles, tolerance));

  t = translation;
  // The inverse of (R, t) is (Rᵀ, -Rᵀt), written over the inputs. Inverting once more below must
  // bring back the first pose.
  Inverse_Angles_InPlace(a.val, t.val);
  Cvt_Angles_To_Rotation(inverse.val, a.val);
  EXPECT_TRUE(Near(inverse, expected.t(), tolerance));
  EXPECT_TRUE(Near(inverse * translation, -t, tolerance));
  Inverse_RT_InPlace(inverse.val, t.val);
  EXPECT_TRUE(Near(inverse, expected, tolerance));
  EXPECT_TRUE(Near(t, translation, tolerance));

  const Matrix general = WellConditioned(3), singular(1, 2, 3, 4, 5, 6, 7, 8, 9);
  EXPECT_NEAR(Mat_Determinant_3by3(general.val), cv::determinant(general), tolerance);
  EXPECT_EQ(Inv_Mat_3by3(inverse.val, general.val), 1);
  // The rows 1 to 9 are linearly dependent, so 0 is returned. The output must keep the inverse
  // from the call before, which the next line checks.
  EXPECT_EQ(Inv_Mat_3by3(inverse.val, singular.val), 0);
  EXPECT_TRUE(Near(inverse, general.inv(), tolerance));
}

TEST(RigidTransform, AgreesWithOpenCv) {
  CheckPoses<float>(1e-5);
  CheckPoses<double>(1e-10);
}

TEST(RigidTransform, TextFileOrderTurnsAboutZThenXThenY) {
  // Here the first angle is about z and the last about x, the reverse of the order in CheckPoses.
  const double angles[] = {0.3, -1.1, 0.7};
  cv::Matx33d r;
  Cvt_Angles_To_Rotation_DB_RPN(r.val, angles);
  EXPECT_TRUE(
      Near(r, Rotation({0, -1.1, 0}) * Rotation({0.7, 0, 0}) * Rotation({0, 0, 0.3}), 1e-10));
}

}  // namespace
}  // namespace qm
