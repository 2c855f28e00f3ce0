#include "src/chessboard/chess_finder.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "src/chessboard/contour_tree.h"
#include "src/chessboard/quad_extraction.h"
#include "src/chessboard/row_walk.h"

namespace qm::chessboard::Calibration {
namespace {

constexpr double kSmoothingSigma = 0.5;
constexpr double kDarkBelowMean = 3;  // Grey levels.
constexpr int kMaxGrowthSteps = 20;
constexpr int kErosionsPerGrowthStep = 5;
constexpr int kErosionLimit = 25;
constexpr int kRoiMargin = 2;

// How far a region's area ratios may be from those of a board.
constexpr double kSolidityTolerance = 0.15;
constexpr double kConvexSolidityTolerance = 0.1;

ContourTree Nesting(const cv::Mat& binary) {
  return {binary, cv::RETR_TREE, cv::CHAIN_APPROX_NONE};
}

cv::Mat Brush(cv::MorphShapes shape, int radius) {
  return cv::getStructuringElement(shape, {2 * radius + 1, 2 * radius + 1});
}

/// An eighth of the largest square that fits the image, less a margin: the holes must stay open.
int GrowthSteps(cv::Size image, cv::Size squares) {
  const double square_px =
      std::min(image.width, image.height) * 0.95 / std::min(squares.width, squares.height);
  return std::min(static_cast<int>(square_px - 10) / 8, kMaxGrowthSteps);
}

/// Paints the innermost regions among `siblings` and their descendants. Odd depths are regions,
/// even depths holes.
void RecursiveGrandchildrenFilter(const ContourTree& tree, const std::vector<int>& siblings,
                                  int depth, cv::Mat& mask) {
  const auto has_children = [&tree](int i) { return tree.ExistChildren(i); };
  const auto past_last_parent =
      std::find_if(siblings.rbegin(), siblings.rend(), has_children).base();
  for (auto contour = siblings.begin(); contour != siblings.end(); ++contour) {
    if (depth % 2 == 1 ? tree.ExistGrandchildren(*contour) : contour < past_last_parent) {
      RecursiveGrandchildrenFilter(tree, tree.Children(*contour), depth + 1, mask);
    } else {
      ImageDraw::DrawContour(mask, tree[*contour], kWhite);
    }
  }
}

/// Clears the regions that enclose others, such as a dark floor round the board's light sheet.
void GrandchildrenFilter(cv::Mat& binary) {
  const ContourTree tree = Nesting(binary);
  cv::Mat innermost = cv::Mat::zeros(binary.size(), CV_8UC1);
  RecursiveGrandchildrenFilter(tree, tree.TopLevel(), 1, innermost);
  binary &= innermost;
}

/// Makes `mask` the regions that have exactly `holes` holes. False when there is none.
bool FindBoardByHoles(const ContourTree& tree, int holes, cv::Mat& mask) {
  mask = kBlack;
  bool found = false;
  for (int i = 0; i < tree.size(); ++i) {
    if (tree.GetChildrenCount(i) != holes) continue;
    ImageDraw::DrawBoardContour(mask, tree, i);
    found = true;
  }
  return found;
}

void ClearRegionsUnlike(cv::Mat& mask, double (ContourTree::*ratio)(int) const, double expected,
                        double tolerance) {
  const ContourTree tree = Nesting(mask);
  for (const int region : tree.TopLevel()) {
    if (std::abs((tree.*ratio)(region)-expected) > tolerance) {
      ImageDraw::DrawContour(mask, tree[region], kBlack);
    }
  }
}

/// Grows what erosion by `radius` left of a square back to its size. `core` lies in `roi`.
bool RestoreSquare(const Contour& core, int radius, const cv::Rect& roi, DChessFieldInfo& field) {
  cv::Mat canvas = cv::Mat::zeros(roi.size(), CV_8UC1);
  ImageDraw::DrawContour(canvas, core, kWhite);
  const cv::Rect box = GetContourROI(core, radius + kRoiMargin, roi.size());
  cv::Mat grown;
  cv::dilate(canvas(box), grown, Brush(cv::MORPH_ELLIPSE, radius));
  const ContourTree outline(grown, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE, roi.tl() + box.tl());
  // One filled core, grown inside a box that has room for the growth, is one region. Should it
  // ever come out as none or several, the squares are not to be trusted and the search finds no
  // board: the finder runs in the host's process and must not stop it.
  if (outline.size() != 1) return false;

  Contour hull;
  cv::convexHull(outline[0], hull);
  field.points.assign(hull.begin(), hull.end());
  const double half_side = cv::arcLength(hull, /*closed=*/true) / 8;
  field.reach = half_side * half_side;
  return true;
}

}  // namespace

int ChessFinder::dmFindChessBoardCornerGuesses2(const cv::Mat& image, cv::Size squares,
                                                std::vector<cv::Point2f>& corners) {
  corners.clear();
  SetChessSize(squares);
  if (squares.empty() || image.empty() || image.type() != CV_8UC1) return 0;

  cv::Mat smoothed;
  cv::GaussianBlur(image, smoothed, {3, 3}, kSmoothingSigma, kSmoothingSigma,
                   cv::BORDER_REPLICATE | cv::BORDER_ISOLATED);
  std::vector<DChessFieldInfo> fields;
  mask_.create(image.size(), CV_8UC1);
  const bool extracted = ExtractBoard(smoothed, fields);
  mask_.release();
  if (!extracted) return 0;

  FindQuadsNeighbours(fields);
  QuadList quads;
  return InitQuads(fields, quads) && OrderFirstBoard(quads, squares - cv::Size(1, 1), corners);
}

void ChessFinder::SetChessSize(cv::Size squares) {
  squares_ = squares;
  CalculateHolesCount();
}

void ChessFinder::CalculateHolesCount() {
  holes_ = (squares_.width - 2) * (squares_.height - 2) / 2;
}

bool ChessFinder::ExtractBoard(const cv::Mat& smoothed, std::vector<DChessFieldInfo>& fields) {
  cv::Mat dark;
  cv::adaptiveThreshold(smoothed, dark, kWhite, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV,
                        OddBlockSize(std::max(smoothed.cols, smoothed.rows)), kDarkBelowMean);
  int steps = GrowthSteps(smoothed.size(), squares_);
  if (!EulerFilter(dark, steps)) return false;
  // The squares as grown, which overlap where they meet: the erosion below parts them.
  mask_ &= dark;
  return FindQuads(steps, fields);
}

bool ChessFinder::EulerFilter(cv::Mat& dark, int& steps) {
  // Each step grows what the one before left, so that regions cleared as clutter stay cleared.
  for (int radius = 1; radius <= steps; ++radius) {
    cv::dilate(dark, dark, Brush(cv::MORPH_RECT, radius));
    cv::medianBlur(dark, dark, 3);
    GrandchildrenFilter(dark);
    if (FindBoardByHoles(Nesting(dark), holes_, mask_) && TopolodgyFilter()) {
      steps = radius;
      return true;
    }
  }
  return false;
}

bool ChessFinder::TopolodgyFilter() {
  // The board's outline leaves out the light squares along its edge.
  const double enclosed = squares_.area() - squares_.width - squares_.height + 2;
  ClearRegionsUnlike(mask_, &ContourTree::GetContourSolidity, holes_ / enclosed,
                     kSolidityTolerance);
  ClearRegionsUnlike(mask_, &ContourTree::GetContourConvexSolidity, enclosed / squares_.area(),
                     kConvexSolidityTolerance);
  const ContourTree tree = Nesting(mask_);
  const std::vector<int> regions = tree.TopLevel();
  if (regions.size() != 1) return false;
  roi_ = GetContourROI(tree[regions.front()], kRoiMargin, mask_.size());
  return true;
}

bool ChessFinder::FindQuads(int steps, std::vector<DChessFieldInfo>& fields) const {
  cv::Mat eroded;
  for (int radius = 1; radius < std::min(kErosionsPerGrowthStep * steps, kErosionLimit); ++radius) {
    cv::erode(mask_(roi_), eroded, Brush(cv::MORPH_ELLIPSE, radius));
    const ContourTree cores(eroded, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
    if (cores.size() != squares_.area() / 2) continue;
    fields.assign(cores.size(), {});
    for (int i = 0; i < cores.size(); ++i) {
      if (!RestoreSquare(cores[i], radius, roi_, fields[i])) return false;
    }
    return true;
  }
  return false;
}

}  // namespace qm::chessboard::Calibration
