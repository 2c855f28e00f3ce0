/*
 * Checks two ways of fitting one set of points to another by turning, scaling, shifting and, where
 * allowed, mirroring. Each test moves a fixed five-point shape by a transform it knows and expects
 * the fit to find that transform or to undo it. Further cases cover coinciding points, sets of
 * unequal size, and fits that are denied scaling or mirroring.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "src/detect/driver/procrustes.h"
#include "src/detect/driver/similarity_transform.h"

namespace qm::detect {
namespace {

using Points = std::vector<cv::Point2f>;

// No symmetry, so a mirror image cannot be had by turning.
Points Shape() { return {{3, 1}, {9, 2}, {6, 5}, {2, 8}, {11, 12}}; }

// Gives the 2 x 3 matrix that scales, turns and then shifts; mirroring negates x before the turn.
// With 90 degrees, scale 2 and shift (10, 20), the point (3, 1) goes to (-2 + 10, 6 + 20) = (8,
// 26).
cv::Matx23d Similarity(double degrees, double scale, double dx, double dy, bool mirrored = false) {
  const double c = scale * std::cos(degrees * CV_PI / 180);
  const double s = scale * std::sin(degrees * CV_PI / 180);
  const double flip = mirrored ? -1 : 1;
  return {c * flip, -s, dx, s * flip, c, dy};
}

Points Moved(const Points& points, const cv::Matx23d& transform) {
  Points moved;
  cv::transform(points, moved, transform);
  return moved;
}

// The largest difference in a single coordinate, so one stray point is enough to fail a check.
// Both lists must have the same length.
double Distance(const Points& a, const Points& b) { return cv::norm(a, b, cv::NORM_INF); }

TEST(SimilarityTransform, RecoversKnownTransforms) {
  for (const cv::Matx23d& truth :
       {Similarity(0, 1, 0, 0), Similarity(90, 2, 10, 20), Similarity(-147, 0.4, -3, 8),
        Similarity(0, 1, 0, 0, true), Similarity(33, 1.7, 40, -5, true)}) {
    const Points target = Moved(Shape(), truth);
    EXPECT_LT(cv::norm(get_similarity_transform(Shape(), target, true), truth, cv::NORM_INF), 1e-4)
        << truth;

    // Without mirroring the fit must stay a pure turn, so it misses the truth exactly when the
    // truth is mirrored.
    const cv::Mat plain = get_similarity_transform(Shape(), target, false);
    EXPECT_GT(cv::determinant(plain.colRange(0, 2)), 0) << truth;
    const bool mirrored = cv::determinant(truth.get_minor<2, 2>(0, 0)) < 0;
    EXPECT_EQ(cv::norm(plain, truth, cv::NORM_INF) > 1e-4, mirrored) << truth;
  }
}

// Five equal points have no spread to divide by, yet the matrix must hold finite numbers. Four
// points against five give an empty matrix.
TEST(SimilarityTransform, StaysFiniteForCoincidingPoints) {
  EXPECT_TRUE(cv::checkRange(get_similarity_transform(Points(5, {2, 2}), Shape(), true)));
  EXPECT_TRUE(get_similarity_transform(Points(4), Shape(), true).empty());
}

TEST(ProcrustesFit, UndoesShiftScaleTurnAndMirror) {
  for (const bool mirrored : {false, true}) {
    const Points moved = Moved(Shape(), Similarity(30, 2, 10, 5, mirrored));
    Procrustes fit;
    EXPECT_NEAR(fit.procrustes(Shape(), moved), 0, 1e-5);
    EXPECT_NEAR(fit.scale, 0.5, 1e-5);
    EXPECT_LT(Distance(fit.yPrimeAsVector(), Shape()), 1e-4);

    // Points are rows here, so the rotation multiplies from the right and the one-row translation
    // is repeated for each of the five.
    const cv::Mat by_members =
        fit.scale * cv::Mat(moved).reshape(1) * fit.rotation + cv::repeat(fit.translation, 5, 1);
    EXPECT_LT(cv::norm(by_members, cv::Mat(Shape(), true).reshape(1), cv::NORM_INF), 1e-4);
  }
}

TEST(ProcrustesFit, ReportsTheResidualThatItsOptionsLeave) {
  const Points target = Shape();
  const Points moved = Moved(target, Similarity(30, 2, 10, 5, true));
  // The error is relative: squared distances left over, divided by the target's squared spread
  // about its centroid.
  const double target_squares = cv::norm(cv::Mat(target) - cv::mean(target), cv::NORM_L2SQR);
  for (const auto& [scaling, reflection] :
       {std::pair(true, false), {false, true}, {false, false}}) {
    Procrustes fit(scaling, reflection);
    const float error = fit.procrustes(target, moved);
    EXPECT_GT(error, 0.1);
    EXPECT_NEAR(error, cv::norm(fit.yPrimeAsVector(), target, cv::NORM_L2SQR) / target_squares,
                1e-4);
    EXPECT_NEAR(cv::determinant(fit.rotation), reflection ? -1 : 1, 1e-5);
    EXPECT_EQ(fit.scale == 1.0f, !scaling);
  }
}

TEST(ProcrustesFit, PutsMissingPointsOnTheCentroid) {
  Procrustes fit;
  fit.procrustes(Shape(), Points{{0, 0}});  // Fewer points than the rotation has rows.
  EXPECT_EQ(fit.rotation.size(), cv::Size(2, 2));
  fit.procrustes(Shape(), Points{{3, 1}, {9, 2}, {6, 5}});
  ASSERT_EQ(fit.yPrimeAsVector().size(), 5u);
  // The centroid of the target is (31 / 5, 28 / 5) = (6.2, 5.6).
  EXPECT_LT(cv::norm(fit.yPrimeAsVector()[4] - cv::Point2f(6.2f, 5.6f)), 1e-5);
}

TEST(ProcrustesFit, AlignsCopiesOfOneShapeToItsUnitForm) {
  const Points shape = Shape();
  const cv::Mat centred = cv::Mat(shape) - cv::mean(shape);
  // Centred on the origin and scaled to a norm of 1, but not turned: the result keeps the first
  // shape's orientation.
  const Points unit = cv::Mat(centred / cv::norm(centred));

  Points mean;
  const std::vector<Points> aligned = Procrustes::generalizedProcrustes(
      {shape, Moved(shape, Similarity(70, 3, 1, 2)), Moved(shape, Similarity(-20, 0.5, 9, 0))},
      mean, 10, 1e-6f);
  EXPECT_LT(Distance(mean, unit), 1e-5);
  ASSERT_EQ(aligned.size(), 3u);
  for (const Points& points : aligned) EXPECT_LT(Distance(points, unit), 1e-5);
}

}  // namespace
}  // namespace qm::detect
