/*
 * Brings corners into the orders that their users index by, picks contour points near given
 * vertices, measures angles and sides, and simplifies contours. Quads come in two orders that must
 * not be mixed: order_points4 gives the row-by-row one that SkewOf reads, while order_points and
 * CornersOf go around the outline, as getMaxMinLengthOfPolygon needs.
 */
#include "src/calibration/search/point_order.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>

#include "platform/numeric_cast.h"

namespace qm::calibration::auto360 {
namespace {

float RowKey(const cv::Point2f& point) { return point.y; }
float RowKey(const PointPair& pair) { return pair.second.y; }

template <typename Corner, typename ByX, typename ByFirstY>
void SortIntoRows(std::vector<Corner>& corners, float tolerance, ByX by_x, ByFirstY by_first_y) {
  std::vector<std::vector<Corner>> rows;
  for (auto seed = corners.begin(), end = corners.end(); seed != end; ++seed) {
    // Points within the tolerance of the seed move behind the others, and `end` then shuts them
    // out. The band is measured from the seed and does not chain: with tolerance 5, y of 10, 14
    // and 18 put 18 in a second row. A NaN matches nothing and gets a row of its own.
    const auto row_begin = std::stable_partition(seed + 1, end, [&](const Corner& corner) {
      return !(std::abs(RowKey(corner) - RowKey(*seed)) <= tolerance);
    });
    std::vector<Corner>& row = rows.emplace_back(row_begin, end);
    row.push_back(*seed);
    std::stable_sort(row.begin(), row.end(), by_x);
    end = row_begin;
  }
  std::stable_sort(rows.begin(), rows.end(), by_first_y);
  corners.clear();
  for (const std::vector<Corner>& row : rows) corners.insert(corners.end(), row.begin(), row.end());
}

float RowMean(const Points& corners, size_t per_row, size_t row) {
  if (corners.size() < (row + 1) * per_row) return 0;
  float sum = 0;
  for (size_t i = 0; i < per_row; ++i) sum += corners[row * per_row + i].y;
  return sum / static_cast<float>(per_row);
}

}  // namespace

void order_points4(Quad& corners) {
  std::stable_sort(corners.begin(), corners.end(), x_sort);
  auto [top_left, bottom_left, top_right, bottom_right] = corners;
  if (y_sort(bottom_left, top_left)) std::swap(top_left, bottom_left);
  if (cv::norm(bottom_right - top_left) < cv::norm(top_right - top_left)) {
    std::swap(top_right, bottom_right);
  }
  corners = {top_left, top_right, bottom_left, bottom_right};
}

Quad order_points(Points points) {
  // At least four points are needed, as both halves are read at index 1.
  std::stable_sort(points.begin(), points.end(), SetSortRule);
  const auto left = points.begin(), right = left + static_cast<int>(points.size() / 2);
  std::stable_sort(left, right, SetSortRuleY);
  std::stable_sort(right, points.end(), SetSortRuleY);
  return {left[0], right[0], right[1], left[1]};
}

Quad orderPoints(const Quad& corners, double width, double height) {
  const Quad& p = corners;
  const auto by_sum = [](cv::Point2f a, cv::Point2f b) { return a.x + a.y < b.x + b.y; };
  const auto bottom_right = std::max_element(p.begin(), p.end(), by_sum) - p.begin();
  const auto top_left = std::min_element(p.begin(), p.end(), by_sum) - p.begin();

  // With y growing downwards, the top right has the larger x - y: (10,0) and (0,8) have sums as
  // close as 10 and 8, but differences of 10 and -8.
  const auto difference = [&](int i) { return p[i].x - p[i].y; };
  int bottom_left = 0, top_right = 0;
  for (int i = 0; i < 4; ++i) {
    if (i == top_left || i == bottom_right) continue;
    if (difference(i) < difference(top_right)) bottom_left = i;
    if (difference(i) > difference(bottom_left)) top_right = i;
  }
  // A clearly narrow or wide quad is listed from a short side: the top when narrow, the left when
  // wide.
  if (width <= 0.8 * height) return {p[top_left], p[top_right], p[bottom_right], p[bottom_left]};
  if (width >= 1.2 * height) return {p[bottom_left], p[top_left], p[top_right], p[bottom_right]};

  constexpr float kLevelWithinPx = 40;
  // Near square, the input's own order is used, reversed. The difference is signed, so p[1] far
  // above p[3] also takes this branch.
  if (p[1].y - p[3].y < kLevelWithinPx) return {p[1], p[0], p[3], p[2]};
  return {p[0], p[3], p[2], p[1]};
}

cv::Point findClosestPoint(const Points& points, cv::Point target) {
  const auto whole_pixels = [&](cv::Point2f point) {
    return std::trunc(distanceBetweenPoints(Truncated(point), target));
  };
  // Distances of 5.2 and 5.9 both count as 5, and on a tie the earliest point wins. The list must
  // not be empty, as the result is dereferenced unchecked.
  return Truncated(*std::min_element(points.begin(), points.end(), [&](auto a, auto b) {
    return whole_pixels(a) < whole_pixels(b);
  }));
}

PixelQuad sortPolygonPointsVertices(const Points& points, const Quad& vertices) {
  PixelQuad closest;
  std::transform(vertices.begin(), vertices.end(), closest.begin(),
                 [&](cv::Point2f vertex) { return findClosestPoint(points, Truncated(vertex)); });
  return closest;
}

PixelQuad sortPolygonPointsSurroundingRect(const Points& points, const cv::Rect& box) {
  return sortPolygonPointsVertices(points, CornersOf(box));
}

PixelQuad sortPolygonPoints(const Points& points, cv::Size size) {
  // CornersOf takes the last pixel inside the box, so the extra one puts the far corner at (width,
  // height): 640 x 480 gives (640,480), not (639,479).
  return sortPolygonPointsSurroundingRect(points, {0, 0, size.width + 1, size.height + 1});
}

Quad CornersOf(const cv::Rect& box) {
  const cv::Point2f first = box.tl(), last = box.br() - cv::Point(1, 1);
  return {first, {last.x, first.y}, last, {first.x, last.y}};
}

void sortChessCornersByXY(Points& corners, float tolerance) {
  SortIntoRows(corners, tolerance, SetSortRule_float, SetSortRule1_float);
}

void sortChessCornersByXY_points_pair(std::vector<PointPair>& corners, float tolerance) {
  SortIntoRows(corners, tolerance, SetSortRule_float_pair, SetSortRule1_float_pair);
}

float RowSpacing(const Points& corners, int per_row) {
  const float middle = RowMean(corners, per_row, 1);
  return (std::abs(RowMean(corners, per_row, 0) - middle) +
          std::abs(RowMean(corners, per_row, 2) - middle)) /
         2;
}

cv::Point Truncated(cv::Point2f point) { return {SaturateCast(point.x), SaturateCast(point.y)}; }

double getAngleTwoVectorsPlane(cv::Point2f a, cv::Point2f b) {
  // Rounding can carry the cosine of parallel vectors just past 1, where acos gives NaN. A vector
  // of no length still gives NaN, which SkewOf hands on.
  return std::acos(std::clamp(a.ddot(b) / (cv::norm(a) * cv::norm(b)), -1.0, 1.0));
}

double SkewOf(const Quad& c) {
  // Opposite sides must run the same way, which holds for row-by-row corners; listed around the
  // outline, a rectangle would give half a turn instead of 0.
  const double across = getAngleTwoVectorsPlane(c[1] - c[0], c[3] - c[2]);
  const double down = getAngleTwoVectorsPlane(c[2] - c[0], c[3] - c[1]);
  // std::max would pass on a NaN in its second argument only.
  if (std::isnan(across) || std::isnan(down)) return std::numeric_limits<double>::quiet_NaN();
  return std::max(across, down);
}

SideExtremes getMaxMinLengthOfPolygon(const Quad& polygon) {
  std::array<side, 4> sides;
  for (size_t i = 0; i < sides.size(); ++i) {
    const cv::Point2f from = polygon[i], to = polygon[(i + 1) % polygon.size()];
    sides[i] = {static_cast<float>(cv::norm(to - from)), from, to};
  }
  const auto [shortest, longest] =
      std::minmax_element(sides.begin(), sides.end(), SetSortRule_side);
  return {*longest, *shortest};
}

void convertPointsInRoiBack(Quad& points, cv::Point2f scale, cv::Point origin) {
  for (cv::Point2f& point : points) {
    point = cv::Point2f(point.x / scale.x, point.y / scale.y) + cv::Point2f(origin);
  }
}

int myapproxPolyDP(const std::vector<cv::Point>& contour, std::vector<cv::Point>& out, double fine,
                   double coarse, int vertices) {
  // The count can jump over the one that is wanted, so the halving has to end somewhere.
  constexpr int kMaxHalvings = 64;
  std::vector<cv::Point> simplified;
  const auto surplus = [&](double tolerance) {
    // Each call overwrites `simplified`, and the || below stops at the first match, so the
    // matching outline is the one copied out.
    cv::approxPolyDP(contour, simplified, tolerance, false);
    return static_cast<int>(simplified.size()) - vertices;
  };
  for (int halving = 0; halving < kMaxHalvings; ++halving, vertices = 4) {
    // The wanted count must lie between the counts at the two tolerances: surpluses of 3 and -2 go
    // on, while 3 and 1 give up and hand back the contour unsimplified.
    if (int64_t{surplus(fine)} * surplus(coarse) > 0) break;
    const double mean = (fine + coarse) / 2;
    if (surplus(fine) == 0 || surplus(coarse) == 0 || surplus(mean) == 0) {
      out = simplified;
      return 1;
    }
    (surplus(mean) < 0 ? coarse : fine) = mean;
  }
  out = contour;
  return 0;
}

}  // namespace qm::calibration::auto360
