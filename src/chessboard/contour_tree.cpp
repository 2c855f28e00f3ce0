/*
 * Wraps the result of cv::findContours, in which contours and links share one index, and answers
 * questions about nesting and area from it. The links depend on the retrieval mode: with
 * RETR_CCOMP a hole has no children, so grandchildren show up only with RETR_TREE.
 */
#include "src/chessboard/contour_tree.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace qm::chessboard {
namespace {

// The entries of a contour's links, as cv::findContours fills them.
enum Link { kNextSibling = 0, kFirstChild = 2, kParent = 3 };

// A contour of one pixel or a thin line has area 0; its share is then 0 instead of a division by
// zero.
double Share(double part, double whole) { return whole > 0 ? part / whole : 0; }

}  // namespace

ContourTree::ContourTree(const cv::Mat& binary, int mode, int method, cv::Point offset) {
  cv::findContours(binary, contours_, links_, mode, method, offset);
}

// May return kNone, which is no index and must not be passed back in.
int ContourTree::Parent(int i) const { return links_[i][kParent]; }

std::vector<int> ContourTree::Children(int i) const {
  std::vector<int> children;
  for (int child = links_[i][kFirstChild]; child != kNone; child = links_[child][kNextSibling]) {
    children.push_back(child);
  }
  return children;
}

std::vector<int> ContourTree::TopLevel() const {
  std::vector<int> top;
  for (int i = 0; i < size(); ++i) {
    if (Parent(i) == kNone) top.push_back(i);
  }
  return top;
}

bool ContourTree::ExistChildren(int i) const { return links_[i][kFirstChild] != kNone; }

bool ContourTree::ExistGrandchildren(int i) const {
  const std::vector<int> children = Children(i);
  return std::any_of(children.begin(), children.end(),
                     [this](int child) { return ExistChildren(child); });
}

// So 0 has two meanings: a region without holes, or one with, say, 24 holes of which one holds a
// speck.
int ContourTree::GetChildrenCount(int i) const {
  return ExistGrandchildren(i) ? 0 : static_cast<int>(Children(i).size());
}

double ContourTree::GetContourSolidity(int i) const {
  double holes = 0;
  for (const int child : Children(i)) holes += cv::contourArea(contours_[child]);
  return Share(holes, cv::contourArea(contours_[i]));
}

// Holes play no part. A convex outline gives 1; an L of three equal squares gives 3 / 3.5, about
// 0.86.
double ContourTree::GetContourConvexSolidity(int i) const {
  Contour hull;
  cv::convexHull(contours_[i], hull);
  return Share(cv::contourArea(contours_[i]), cv::contourArea(hull));
}

cv::Rect GetContourROI(const Contour& contour, int margin, cv::Size size) {
  // The box's far corner is exclusive, so both sides gain the same margin. Columns 3 to 12 with a
  // margin of 5 become -2 to 17, then 0 to 17 after the cut.
  const cv::Rect box = cv::boundingRect(contour);
  const cv::Point rim(margin, margin);
  return cv::Rect(box.tl() - rim, box.br() + rim) & cv::Rect({}, size);
}

namespace Calibration::ImageDraw {

void DrawContour(cv::Mat& image, const Contour& contour, const cv::Scalar& colour) {
  const cv::Point* points = contour.data();
  const int count = static_cast<int>(contour.size());
  cv::fillPoly(image, &points, &count, 1, colour);
}

void DrawBoardContour(cv::Mat& image, const ContourTree& tree, int i) {
  DrawContour(image, tree[i], kWhite);
  // Must follow the white fill, which covers the holes. Regions inside a hole turn black with it.
  for (const int hole : tree.Children(i)) DrawContour(image, tree[hole], kBlack);
}

}  // namespace Calibration::ImageDraw
}  // namespace qm::chessboard
