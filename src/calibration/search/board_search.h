// The search for a side's centre chessboard in its camera's frame. Re-entrant; OpenCV's exceptions
// pass through.
#pragma once

#include <opencv2/core.hpp>

#include "src/calibration/search/point_order.h"

namespace qm::calibration::auto360 {

/// All inner corners of a board of `squares` in the lower middle of a grey frame (failing that, in
/// its middle half over the whole height), refined, row by row from the top and each row from the
/// left; or none.
[[nodiscard]] Points chess_finder_main_one(cv::Size squares, const cv::Mat& frame);

/// Puts all inner corners of a board, listed along its rows or its columns, into that order.
void OrderRowByRow(Points& corners, cv::Size pattern);

/// The unrefined corners by the finder for small and distorted boards, or none.
[[nodiscard]] Points call_findChessboardCornersImproved(const cv::Mat& image, cv::Size pattern);

/// The same by the finder that combines several dilations.
[[nodiscard]] Points FindByDilations(const cv::Mat& image, cv::Size pattern);

}  // namespace qm::calibration::auto360
