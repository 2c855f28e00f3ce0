// The filter, the line fit and the point orders that the search is built from.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "src/calibration/search/bilateral_filter.h"
#include "src/calibration/search/line_fit.h"
#include "src/calibration/search/point_order.h"

namespace qm::calibration::auto360 {
namespace {

using testing::ElementsAre;

TEST(BilateralFilter, FlattensNoiseAndKeepsAnEdge) {
  cv::Mat1b clean(60, 80, 220), noise(60, 80);
  clean(cv::Rect(0, 0, 40, 30)) = 30;
  // A pair of levels is coupled by a weight that falls as exp(-step / (255 * range)), so the step
  // of 190 at 0.01 leaves about exp(-74): nothing crosses the edge and the image must come back
  // unchanged.
  EXPECT_EQ(cv::norm(RBFillter(clean, 0.15f, 0.01f), clean), 0);

  // The upper bound is exclusive, so the noise is 0 to 8 and, less 4, centred on zero. Levels stay
  // within 26 to 34 and 216 to 224, where nothing saturates and skews the mean.
  cv::RNG(1).fill(noise, cv::RNG::UNIFORM, 0, 9);
  const cv::Mat noisy = clean + noise - 4;
  const cv::Mat smoothed = RBFillter(noisy, 0.15f, 0.1125f);
  EXPECT_LT(cv::norm(smoothed, clean), cv::norm(noisy, clean) / 3);

  cv::Mat colour, channel;
  cv::merge(std::vector{noisy, noisy, noisy}, colour);
  cv::extractChannel(RBFillter(colour, 0.15f, 0.1125f), channel, 2);
  EXPECT_EQ(cv::norm(channel, smoothed), 0);
}

TEST(BilateralFilter, MixesTwoPixelsByTheRecursion) {
  // alpha = exp(-sqrt(2) / 2) = 0.4931; the step of 100 weakens it to a = 0.3331. The first pixel
  // becomes (100 + 0.5069 * 100 + 200 a) / (1 + 0.5069 + a), the second likewise.
  const cv::Mat1b pair = (cv::Mat1b(1, 2) << 100, 200);
  // The sums come to 118.1 and 181.9, so the expected 181 also pins that the result is truncated,
  // not rounded.
  EXPECT_THAT(cv::Mat1b(RBFillter(pair, 1, 1)), ElementsAre(118, 181));
  EXPECT_THAT(cv::Mat1b(RBFillter(pair.t(), 1, 1)), ElementsAre(118, 181));
}

TEST(LineFit, IgnoresOutliersAndCrossesAVerticalLine) {
  constexpr RansacSettings kSettings = {2, 0.999f, 0.1f, 10};
  const auto points = [](int count, cv::Point2f start, cv::Point2f step) {
    Points list;
    for (int i = 0; i < count; ++i) {
      // Every tenth point is thrown off by the same vector, so the outliers form a parallel line
      // of their own that holds a tenth of the points.
      list.push_back(start + step * i + (i % 10 == 9 ? cv::Point2f(30, -30) : cv::Point2f()));
    }
    return list;
  };
  // So many points would need more draws than an int holds.
  const Line vertical = LineFitRANSAC(kSettings, points(2000, {40, 0}, {0, 1})).value();
  const Line slanted = LineFitRANSAC(kSettings, points(100, {0, 10}, {2, 1})).value();
  // The slanted line reaches x = 40 after 20 steps of (2, 1) from (0, 10), hence y = 30.
  EXPECT_LT(cv::norm(getCrossPoint(vertical, slanted) - cv::Point2f(40, 30)), 1e-3);
  EXPECT_FALSE(std::isfinite(getCrossPoint(slanted, {slanted.direction, {0, 0}}).x));
  // Nine points are too few to include an outlier, so this perfect line is refused for its count
  // alone.
  EXPECT_FALSE(LineFitRANSAC(kSettings, points(9, {0, 0}, {3, 0})));
  EXPECT_FALSE(LineFitRANSAC(kSettings, {}));
}

TEST(PointOrder, DoesNotDependOnTheOrderFound) {
  const cv::Point2f top_left(12, 10), top_right(90, 14), bottom_left(8, 70), bottom_right(86, 75);
  // Listed by ascending x (8, 12, 86, 90), the first permutation under x_sort; from any later one
  // the loop would skip some of the 24 orders.
  Quad found = {bottom_left, top_left, bottom_right, top_right};
  do {
    // Sort a copy: reordering `found` itself would reset the permutation sequence, and the loop
    // might never end.
    Quad rows = found;
    order_points4(rows);
    EXPECT_THAT(rows, ElementsAre(top_left, top_right, bottom_left, bottom_right));
    const auto clockwise = ElementsAre(top_left, top_right, bottom_right, bottom_left);
    EXPECT_THAT(order_points({found.begin(), found.end()}), clockwise);
    EXPECT_THAT(sortPolygonPoints({found.begin(), found.end()}, {100, 80}), clockwise);
  } while (std::next_permutation(found.begin(), found.end(), x_sort));

  // The box runs counter-clockwise on screen. Each result is clockwise; a larger first number only
  // moves the start to the bottom-left corner, and a tie counts as the smaller-first case.
  const Quad box = {top_left, bottom_left, bottom_right, top_right};
  EXPECT_THAT(orderPoints(box, 10, 20),
              ElementsAre(top_left, top_right, bottom_right, bottom_left));
  EXPECT_THAT(orderPoints(box, 20, 10),
              ElementsAre(bottom_left, top_left, top_right, bottom_right));
  EXPECT_THAT(orderPoints(box, 10, 10),
              ElementsAre(top_left, top_right, bottom_right, bottom_left));
}

TEST(PointOrder, SortsATiltedGridIntoRows) {
  Points grid, shuffled;
  // Each row climbs 3 px per column, 9 in all, so ordering by y alone would reverse its columns.
  for (int i = 0; i < 12; ++i) grid.emplace_back(i % 4 * 30, i / 4 * 20 - i % 4 * 3);
  // 5 and 12 share no factor, so the indices 0, 5, 10, 3, ... visit each point once.
  for (int i = 0; i < 12; ++i) shuffled.push_back(grid[i * 5 % 12]);
  EXPECT_EQ(RowSpacing(grid, 4), 20);
  // The 10 lies between the 9 px spread within a row and the 11 px gap from one row's lowest point
  // to the next row's highest.
  sortChessCornersByXY(shuffled, 10);
  EXPECT_EQ(shuffled, grid);
}

TEST(TargetShape, SkewIsTheLargerAngleBetweenOppositeSides) {
  // Corners top-left, top-right, bottom-left, bottom-right; a side leans by atan of its slope.
  const auto lean = [](double rad) { return static_cast<float>(10 * std::tan(rad)); };
  const struct {
    const char* what;
    Quad corners;
    double skew;
  } cases[] = {
      {"square", {{{0, 0}, {10, 0}, {0, 10}, {10, 10}}}, 0},
      {"top edge leans", {{{0, 0}, {10, lean(0.59)}, {0, 10}, {10, 10}}}, 0.59},
      {"left edge leans", {{{0, 0}, {10, 0}, {lean(0.61), 10}, {10, 10}}}, 0.61},
  };
  // Moving one corner tilts one side and leaves the other pair parallel, so the expected skew is
  // that side's lean alone.
  for (const auto& [what, corners, skew] : cases) {
    EXPECT_NEAR(SkewOf(corners), skew, 1e-6) << what;
  }
  // Two corners in one place make a side of no direction: no limit may pass that.
  for (const Quad& degenerate :
       {Quad{{{0, 0}, {0, 0}, {0, 40}, {10, 40}}}, Quad{{{0, 0}, {40, 0}, {0, 0}, {40, 10}}}}) {
    // The first shape collapses its top side, the second its left, one from each opposite pair.
    // The NaN must survive picking the larger angle, though std::max can drop it depending on
    // argument order.
    EXPECT_TRUE(std::isnan(SkewOf(degenerate)));
  }
}

TEST(PolylineSimplification, FindsAToleranceOrGivesUp) {
  const std::vector<cv::Point> line = {{0, 0},    {50, 2},    {100, 0},
                                       {102, 50}, {100, 100}, {200, 110}};
  std::vector<cv::Point> out;
  EXPECT_EQ(myapproxPolyDP(line, out, 0.5, 400, 4), 1);
  // The dropped points lie only 2 px off the straight runs between their neighbours.
  EXPECT_THAT(out, ElementsAre(line[0], line[2], line[4], line[5]));
  // The ends are about 228 px apart, so a tolerance of 300 or more flattens everything between
  // them and can't leave four points; the output is then the input.
  EXPECT_EQ(myapproxPolyDP(line, out, 300, 400, 4), 0);
  EXPECT_EQ(out, line);
}

}  // namespace
}  // namespace qm::calibration::auto360
