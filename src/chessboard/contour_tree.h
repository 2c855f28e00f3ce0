// The contours of a binary image with their nesting, and how to paint them.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace qm::chessboard {

constexpr double kWhite = 255;
constexpr double kBlack = 0;

using Contour = std::vector<cv::Point>;

/// Contours are known by their index. A region's children are its holes, and a hole's children
/// the regions inside it.
class ContourTree {
 public:
  static constexpr int kNone = -1;

  /// `mode` and `method` are those of `cv::findContours`; `offset` is added to every point.
  ContourTree(const cv::Mat& binary, int mode, int method, cv::Point offset = {});

  [[nodiscard]] int size() const { return static_cast<int>(contours_.size()); }
  [[nodiscard]] const Contour& operator[](int i) const { return contours_[i]; }
  [[nodiscard]] int Parent(int i) const;
  [[nodiscard]] std::vector<int> Children(int i) const;
  [[nodiscard]] std::vector<int> TopLevel() const;

  [[nodiscard]] bool ExistChildren(int i) const;
  [[nodiscard]] bool ExistGrandchildren(int i) const;

  /// The number of children, but 0 if any of them has children of its own.
  [[nodiscard]] int GetChildrenCount(int i) const;

  /// The share of the contour's area that its children take.
  [[nodiscard]] double GetContourSolidity(int i) const;

  /// The share of its convex hull that the contour fills.
  [[nodiscard]] double GetContourConvexSolidity(int i) const;

 private:
  std::vector<Contour> contours_;
  std::vector<cv::Vec4i> links_;
};

/// The contour's extent with `margin` pixels all round, cut to an image of `size`.
[[nodiscard]] cv::Rect GetContourROI(const Contour& contour, int margin, cv::Size size);

namespace Calibration::ImageDraw {

void DrawContour(cv::Mat& image, const Contour& contour, const cv::Scalar& colour);

/// Fills contour `i` white and its holes black.
void DrawBoardContour(cv::Mat& image, const ContourTree& tree, int i);

}  // namespace Calibration::ImageDraw
}  // namespace qm::chessboard
