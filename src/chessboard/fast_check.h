#pragma once

#include <opencv2/core.hpp>

namespace qm::chessboard {

/// A cheap test of whether a grey image can hold a board of `pattern` inner corners: at some grey
/// level it must show enough dark and light blobs of about one size.
[[nodiscard]] bool checkChessboard(const cv::Mat& grey, cv::Size pattern);

}  // namespace qm::chessboard
