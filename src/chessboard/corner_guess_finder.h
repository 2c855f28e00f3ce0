// The finder for boards with one odd and one even side. It orders the corners along straight
// lines, so it needs a view with little distortion.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace qm::chessboard {

/// Searches `image` for `pattern` inner corners. `work` is scratch; both are 8-bit grey and of
/// one size. Without `adaptive`, only grey levels up to 10 count as dark.
/// Returns 1 with all corners, unrefined, in rows of `pattern.width`; else 0 with none.
int dmFindChessBoardCornerGuesses(const cv::Mat& image, cv::Mat& work, cv::Size pattern,
                                  std::vector<cv::Point2f>& corners, bool adaptive);

}  // namespace qm::chessboard
