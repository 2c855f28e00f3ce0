// The finder for small, blurred or strongly distorted boards, as a fisheye lens shows them on the
// floor. It tries several binarisations until the dark squares form the expected lattice.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace qm::chessboard::camera_model {

/// Options of the search; the values are those of `cv::findChessboardCorners`.
enum SearchFlag {
  kAdaptiveThreshold = 1,
  kNormaliseImage = 2,
  kFilterQuads = 4,
  kFastCheck = 8,
};

/// One search of one image. Sizes count inner corners, per row and per column, 2 to 127 each.
/// Corners come row by row, in pixels, without sub-pixel refinement; for an upright board the top
/// row is first and runs left to right. OpenCV's exceptions pass through.
///
/// Its dilations, tolerances and link bounds are fixed in pixels. It finds 24 boards in OpenCV's
/// 26 sample photographs of a 9 x 6 board at 640 x 480, and none of the 12 that OpenCV's finder
/// finds in them shrunk to 160 x 120.
///
/// A board seen so obliquely that its nearest squares are flattened to some 4:1 is missed: at the
/// dilations that part the squares, such a square is wider than a quad may be, and without them
/// its corner touches its neighbour's exactly, which no link accepts, or its outline needs more
/// than 3 px of simplification to become four-sided.
class Chessboard {
 public:
  /// Copies `image`, which is 8-bit grey or BGR.
  Chessboard(cv::Size board_size, const cv::Mat& image);

  /// With `useOpenCV`, OpenCV's own finder has the first try.
  void findCorners(bool useOpenCV);

  [[nodiscard]] bool cornersFound() const { return corners_found_; }
  [[nodiscard]] const std::vector<cv::Point2f>& getCorners() const { return corners_; }
  [[nodiscard]] const cv::Mat& getImage() const { return image_; }
  [[nodiscard]] const cv::Mat& getSketch() const { return sketch_; }

  static bool findChessboardCorners(const cv::Mat& image, cv::Size pattern,
                                    std::vector<cv::Point2f>& corners, int flags, bool useOpenCV);

  /// Leaves `corners` alone unless the board is found.
  static bool findChessboardCornersImproved(const cv::Mat& image, cv::Size pattern,
                                            std::vector<cv::Point2f>& corners, int flags);

 private:
  cv::Mat image_;   ///< Grey.
  cv::Mat sketch_;  ///< In colour, to draw on.
  std::vector<cv::Point2f> corners_;
  cv::Size board_size_;
  bool corners_found_ = false;
};

}  // namespace qm::chessboard::camera_model
