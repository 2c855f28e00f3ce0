// The finder for boards with one odd and one even side. It orders the corners along straight
// lines, so it needs a view with little distortion.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace qm::chessboard {

/// Searches `image` for `pattern` inner corners. `work` is scratch; both are 8-bit grey and of
/// one size. Without `adaptive`, only grey levels up to 10 count as dark.
/// Returns 1 with all corners, unrefined, in rows of `pattern.width`; else 0 with none.
///
/// Its dilations and link gap are fixed in pixels. It finds 20 boards in OpenCV's 26 sample
/// photographs of a 9 x 6 board at 640 x 480, and none of the 12 that OpenCV's finder finds in
/// them shrunk to 160 x 120.
int dmFindChessBoardCornerGuesses(const cv::Mat& image, cv::Mat& work, cv::Size pattern,
                                  std::vector<cv::Point2f>& corners, bool adaptive);

}  // namespace qm::chessboard
