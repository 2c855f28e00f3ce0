/*
 * Finds the dark squares of a binary image as convex outlines with four corners. Callers first
 * dilate the image level by level and whiten its rim, both in place. `FindQuadBlobs` then takes
 * each enclosed region through tests of size, side count and shape, and `ExtractQuads` makes quads
 * of the outlines that pass.
 */
#include "src/chessboard/quad_extraction.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "src/chessboard/contour_tree.h"

namespace qm::chessboard {
namespace {

constexpr int kFrameThickness = 3;

// How far perspective may take a square.
constexpr double kMaxSideRatio = 4;
// For a parallelogram this is 1 / sin of its angle, so 1.5 admits angles down to about 42 degrees.
constexpr double kMaxShear = 1.5;           // Product of two adjacent sides over the area.
constexpr double kMinDiagonalShare = 0.15;  // Of the perimeter; a square has 0.35.

Contour Simplified(const Contour& contour, int tolerance) {
  Contour polygon;
  cv::approxPolyDP(contour, polygon, tolerance, /*closed=*/true);
  return polygon;
}

std::optional<Contour> FitFourSides(const Contour& contour, const QuadCriteria& criteria) {
  // The first tolerance that leaves exactly four points wins, so the closest fit is kept.
  for (int tolerance = criteria.min_tolerance; tolerance <= criteria.max_tolerance; ++tolerance) {
    Contour polygon = Simplified(contour, tolerance);
    if (criteria.simplify_twice) polygon = Simplified(polygon, tolerance);
    if (polygon.size() == kQuadCorners) return polygon;
  }
  return std::nullopt;
}

bool ResemblesSquare(const Contour& quad, int min_area) {
  const auto length = [&quad](int from, int to) { return cv::norm(quad[from] - quad[to]); };
  const auto [narrow, wide] = std::minmax({length(0, 1), length(1, 2)});
  // `min_area` is at least 0, so a quad without area fails the first test below.
  const double area = cv::contourArea(quad);
  const double short_diagonal = std::min(length(0, 2), length(1, 3));
  return area > min_area && wide < kMaxSideRatio * narrow && wide * narrow < kMaxShear * area &&
         short_diagonal >= kMinDiagonalShare * cv::arcLength(quad, /*closed=*/true);
}

}  // namespace

// Setting the lowest bit turns 48 into 49 and leaves 49 alone; 0 becomes 1 and is raised to 3.
int OddBlockSize(int size) { return std::max(size | 1, 3); }

// Works on the result of the level before, so levels must be applied in order, none left out.
void DilateToLevel(cv::Mat& binary, int level) {
  const int shape = level % 2 == 1 ? cv::MORPH_CROSS : cv::MORPH_RECT;
  cv::dilate(binary, binary, cv::getStructuringElement(shape, {3, 3}));
}

void DrawWhiteFrame(cv::Mat& binary) {
  cv::rectangle(binary, cv::Rect({}, binary.size()), kWhite, kFrameThickness);
}

std::vector<QuadBlob> FindQuadBlobs(const cv::Mat& binary, const QuadCriteria& criteria) {
  // With `kSmallestSquareShare`, 640 x 480 pixels give 307200 * 0.000276, rounded to 85.
  const int min_area = cvRound(static_cast<double>(binary.total()) * criteria.min_area_share);
  const ContourTree tree(binary, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
  std::vector<QuadBlob> blobs;
  for (int i = 0; i < tree.size(); ++i) {
    if (tree.Parent(i) == ContourTree::kNone) continue;  // A light region, not a hole in one.
    // A square standing on its corner fills only half of its box. With `filter_shape`, the fitted
    // quad's own area must still exceed `min_area`.
    const double area =
        criteria.area_by_box ? cv::boundingRect(tree[i]).area() : cv::contourArea(tree[i]);
    if (area < min_area) continue;
    const std::optional<Contour> quad = FitFourSides(tree[i], criteria);
    if (!quad || !cv::isContourConvex(*quad)) continue;
    if (criteria.filter_shape && !ResemblesSquare(*quad, min_area)) continue;
    blobs.push_back({{(*quad)[0], (*quad)[1], (*quad)[2], (*quad)[3]}, tree.Parent(i)});
  }
  return blobs;
}

QuadList ExtractQuads(const cv::Mat& binary, const QuadCriteria& criteria) {
  QuadList quads;
  for (const QuadBlob& blob : FindQuadBlobs(binary, criteria)) quads.emplace_back(blob.outline);
  return quads;
}

}  // namespace qm::chessboard
