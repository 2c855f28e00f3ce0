// Putting corners in order, and small measures of polygons. Pixels, y downwards; re-entrant.
#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <utility>
#include <vector>

namespace qm::calibration::auto360 {

using Points = std::vector<cv::Point2f>;
using Quad = std::array<cv::Point2f, 4>;
using PixelQuad = std::array<cv::Point, 4>;

/// A corner as found, and the same corner with the perspective taken out.
using PointPair = std::pair<cv::Point2f, cv::Point2f>;

struct side {
  float length;
  cv::Point2f from, to;
};

// ---- Comparators ----

inline bool x_sort(const cv::Point2f& a, const cv::Point2f& b) { return a.x < b.x; }
inline bool y_sort(const cv::Point2f& a, const cv::Point2f& b) { return a.y < b.y; }
inline constexpr auto SetSortRule = x_sort;
inline constexpr auto SetSortRule_float = x_sort;
inline constexpr auto SetSortRuleY = y_sort;
inline bool SetSortRule_float_pair(const PointPair& a, const PointPair& b) {
  return x_sort(a.second, b.second);
}
inline bool SetSortRule1_float(const Points& a, const Points& b) {
  return y_sort(a.at(0), b.at(0));
}
inline bool SetSortRule1_float_pair(const std::vector<PointPair>& a,
                                    const std::vector<PointPair>& b) {
  return y_sort(a.at(0).second, b.at(0).second);
}
inline bool SetSortRule_side(const side& a, const side& b) { return a.length < b.length; }

// ---- Four corners ----

/// Row by row: top left, top right, bottom left, bottom right.
void order_points4(Quad& corners);
/// Clockwise from the top left. Needs at least four points.
[[nodiscard]] Quad order_points(Points points);
/// Clockwise, for a box of this size: from the top left when it is upright, from the bottom left
/// when it lies. A nearly square one is only reversed.
[[nodiscard]] Quad orderPoints(const Quad& corners, double width, double height);

/// The first of the points that are nearest in whole pixels, truncated. `points` is not empty.
[[nodiscard]] cv::Point findClosestPoint(const Points& points, cv::Point target);
/// The points closest to each of the vertices.
[[nodiscard]] PixelQuad sortPolygonPointsVertices(const Points& points, const Quad& vertices);
[[nodiscard]] PixelQuad sortPolygonPointsSurroundingRect(const Points& points, const cv::Rect& box);
[[nodiscard]] PixelQuad sortPolygonPoints(const Points& points, cv::Size size);
/// The box's outermost pixels, clockwise from the top left.
[[nodiscard]] Quad CornersOf(const cv::Rect& box);

// ---- A board's corners ----

/// Row by row from the top, each from the left. A row is all within `tolerance` of one point's y.
void sortChessCornersByXY(Points& corners, float tolerance);
/// The same by the rectified points.
void sortChessCornersByXY_points_pair(std::vector<PointPair>& corners, float tolerance);

/// The mean vertical distance between the first three rows. A row that is missing lies at 0.
[[nodiscard]] float RowSpacing(const Points& corners, int per_row);

// ---- Measures ----

[[nodiscard]] cv::Point Truncated(cv::Point2f point);
[[nodiscard]] inline double dist(cv::Point a, cv::Point b) { return cv::norm(a - b); }
[[nodiscard]] inline float distanceBetweenPoints(cv::Point a, cv::Point b) {
  return static_cast<float>(dist(a, b));
}
/// In radians; NaN when either is zero.
[[nodiscard]] double getAngleTwoVectorsPlane(cv::Point2f a, cv::Point2f b);
/// The larger angle between opposite sides of corners ordered top-left, top-right, bottom-left,
/// bottom-right, in radians. NaN when two corners coincide, so that no limit passes it.
[[nodiscard]] double SkewOf(const Quad& c);

struct SideExtremes {
  side longest, shortest;
};
[[nodiscard]] SideExtremes getMaxMinLengthOfPolygon(const Quad& polygon);

/// From a window that was cut out at `origin` and enlarged by `scale`, back to the whole image.
void convertPointsInRoiBack(Quad& points, cv::Point2f scale, cv::Point origin);

/// Looks between a fine and a coarse tolerance for one that simplifies an open contour to
/// `vertices`; after the first halving it looks for four. 1, or 0 with `out` the contour itself.
int myapproxPolyDP(const std::vector<cv::Point>& contour, std::vector<cv::Point>& out, double fine,
                   double coarse, int vertices);

}  // namespace qm::calibration::auto360
