#include "src/calibration/search/board_search.h"

#include <algorithm>
#include <array>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "src/calibration/search/bilateral_filter.h"
#include "src/calibration/search/ground_view.h"
#include "src/chessboard/chess_finder.h"
#include "src/chessboard/chessboard.h"
#include "src/chessboard/corner_guess_finder.h"
#include "src/chessboard/multi_dilation_finder.h"

namespace qm::calibration::auto360 {
namespace {

constexpr float kSigmaSpatial = 0.15f;
constexpr float kSigmaRange = 0.1125f;
constexpr int kRefinementReachPx = 7;

// The board lies right before its camera: in the middle half and the lower five sevenths.
cv::Rect BoardWindow(cv::Size frame) {
  const auto aligned = [](double pixels) { return static_cast<int>(pixels) / 16 * 16; };
  const int x = aligned(frame.width * 0.25), y = aligned(frame.height * 0.2857143);
  return {x, y, aligned(frame.width - 2 * x), aligned(frame.height - y)};
}

// From a camera below 1 m looking down by 55 degrees or more, the board's far row lies in the top
// two sevenths of the frame. There the board is sought again in the middle half of the whole
// height. The targets beside the board come into that window too, but each has two inner corners
// a side, and a finder answers only for the board's whole grid of corners.
cv::Rect TallBoardWindow(cv::Size frame) {
  const cv::Rect low = BoardWindow(frame);
  return {low.x, 0, low.width, low.br().y};
}

// The board lies right before its camera: a grid found in the tall window whose near row does not
// reach the lower window is not the board.
bool ReachesTheLowerWindow(const Points& corners, cv::Size frame) {
  const int top = BoardWindow(frame).y;
  return std::any_of(corners.begin(), corners.end(),
                     [&](const cv::Point2f& corner) { return corner.y >= top; });
}

Points FindByOpenCv(const cv::Mat& image, cv::Size pattern) {
  constexpr int kFlags =
      cv::CALIB_CB_ADAPTIVE_THRESH | cv::CALIB_CB_NORMALIZE_IMAGE | cv::CALIB_CB_FILTER_QUADS;
  Points corners;
  return cv::findChessboardCorners(image, pattern, corners, kFlags) ? corners : Points();
}

bool HasOneOddSide(cv::Size pattern) { return (pattern.width + pattern.height) % 2 == 1; }

Points FindByLines(const cv::Mat& image, cv::Size pattern) {
  Points corners;
  if (!HasOneOddSide(pattern)) return corners;
  cv::Mat work(image.size(), CV_8UC1);
  chessboard::dmFindChessBoardCornerGuesses(image, work, pattern, corners, true);
  return corners;
}

Points FindByTopology(const cv::Mat& image, cv::Size pattern) {
  Points corners;
  if (!HasOneOddSide(pattern)) return corners;
  chessboard::Calibration::ChessFinder().dmFindChessBoardCornerGuesses2(
      image, pattern + cv::Size(1, 1), corners);
  return corners;
}

Points FindByAnyFinder(const cv::Mat& image, cv::Size pattern) {
  for (const auto find : {FindByOpenCv, call_findChessboardCornersImproved, FindByDilations,
                          FindByLines, FindByTopology}) {
    Points corners = find(image, pattern);
    if (static_cast<int>(corners.size()) == pattern.area()) return corners;
  }
  return {};
}

// The four vertices of a convex polygon, listed in order round it, that enclose the most area.
// Fewer than four give none.
std::optional<Quad> WidestQuad(const std::vector<cv::Point>& polygon) {
  const auto area = [&](std::array<size_t, 4> at) {
    double twice = 0;
    for (size_t i = 0; i < at.size(); ++i) {
      const cv::Point2d a = polygon[at[i]], b = polygon[at[(i + 1) % at.size()]];
      twice += a.x * b.y - a.y * b.x;
    }
    return std::abs(twice) / 2;
  };
  const size_t n = polygon.size();
  std::optional<std::array<size_t, 4>> widest;
  for (size_t a = 0; a < n; ++a) {
    for (size_t b = a + 1; b < n; ++b) {
      for (size_t c = b + 1; c < n; ++c) {
        for (size_t d = c + 1; d < n; ++d) {
          if (!widest || area({a, b, c, d}) > area(*widest)) widest = {a, b, c, d};
        }
      }
    }
  }
  if (!widest) return std::nullopt;
  const auto& [a, b, c, d] = *widest;
  return Quad{polygon[a], polygon[b], polygon[c], polygon[d]};
}

// The board's four outermost corners, clockwise from the top left. Where the outline does not
// simplify to four vertices (rows bent by the lens, or the near row much longer than the far one),
// they are the four of its vertices that enclose the most: the corners of the bounding rectangle
// lie nearer to the ends of a middle row than to the far row's when the board is seen from close
// by and steeply.
Quad OuterCorners(const Points& corners, float row_spacing) {
  std::vector<cv::Point> pixels(corners.size()), hull, outline;
  std::transform(corners.begin(), corners.end(), pixels.begin(), Truncated);
  cv::convexHull(pixels, hull);
  cv::approxPolyDP(hull, outline, 0.02 * static_cast<double>(corners.size() + 1) * row_spacing,
                   true);
  if (outline.size() != 4) {
    const std::optional<Quad> widest = WidestQuad(hull);
    if (widest) outline.assign(widest->begin(), widest->end());
  }
  const PixelQuad outer = sortPolygonPointsVertices(
      corners, outline.size() == 4 ? order_points({outline.begin(), outline.end()})
                                   : CornersOf(cv::boundingRect(corners)));
  return {outer[0], outer[1], outer[2], outer[3]};
}

// Some finders list the board column by column. Read the wrong way, each row is a mix of heights
// and the spacing comes out too small.
float RowSpacingInEitherOrder(const Points& corners, cv::Size pattern) {
  const cv::Mat transposed = cv::Mat(corners).reshape(2, pattern.width).t();
  return std::max(RowSpacing(corners, pattern.width),
                  RowSpacing(transposed.reshape(2, 1), pattern.width));
}

}  // namespace

// With the perspective taken out, rows are level.
void OrderRowByRow(Points& corners, cv::Size pattern) {
  const float row_spacing = RowSpacingInEitherOrder(corners, pattern);
  const cv::Mat rectify = cv::getPerspectiveTransform(OuterCorners(corners, row_spacing),
                                                      CornersOf(cv::boundingRect(corners)));
  Points rectified;
  cv::perspectiveTransform(corners, rectified, rectify);

  std::vector<PointPair> pairs;
  for (size_t i = 0; i < corners.size(); ++i) pairs.emplace_back(corners[i], rectified[i]);
  sortChessCornersByXY_points_pair(pairs, row_spacing / 2);
  for (size_t i = 0; i < corners.size(); ++i) corners[i] = pairs[i].first;
}

Points chess_finder_main_one(cv::Size squares, const cv::Mat& frame) {
  const cv::Size pattern = squares - cv::Size(1, 1);
  if (pattern.empty()) return {};
  cv::Rect area = BoardWindow(frame.size());
  cv::Mat window = frame(area).clone();

  Points corners = FindByAnyFinder(RBFillter(window, kSigmaSpatial, kSigmaRange), pattern);
  if (corners.empty()) {
    area = TallBoardWindow(frame.size());
    window = frame(area).clone();
    corners = FindByAnyFinder(RBFillter(window, kSigmaSpatial, kSigmaRange), pattern);
    if (!ReachesTheLowerWindow(corners, frame.size())) corners.clear();
  }
  if (corners.empty()) return corners;
  OrderRowByRow(corners, pattern);
  RefineCorners(window, corners, kRefinementReachPx);
  for (cv::Point2f& corner : corners) corner += cv::Point2f(area.tl());
  return corners;
}

Points call_findChessboardCornersImproved(const cv::Mat& image, cv::Size pattern) {
  chessboard::camera_model::Chessboard board(pattern, image);
  board.findCorners(false);
  return board.cornersFound() ? board.getCorners() : Points();
}

Points FindByDilations(const cv::Mat& image, cv::Size pattern) {
  Points corners;
  const int result = chessboard::cvFindChessboardCorners3(image, pattern, corners, pattern.area());
  return result == 1 ? corners : Points();
}

}  // namespace qm::calibration::auto360
