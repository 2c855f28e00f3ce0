// Where a camera's two corner targets must lie in its bird view, given the centre chessboard and
// the distances that the installer has measured. Pixels of that view; re-entrant.
#pragma once

#include <array>
#include <opencv2/core.hpp>

#include "adas/layer_calibration.h"
#include "src/calibration/search/point_order.h"

namespace qm::calibration::auto360 {

struct BoardInView {
  float square;  ///< the side of one square
  cv::Rect box;  ///< the whole board
};

/// From the board's inner corners, row by row.
[[nodiscard]] BoardInView MeasureBoard(const Points& corners, int per_row);

/// The windows of the left and the right target, clipped to the view. They may be empty.
[[nodiscard]] std::array<cv::Rect, 2> PlaceSearchWindows(int camera, const BoardInView& board,
                                                         const _QmFisheyeCameraCalibration& site);

}  // namespace qm::calibration::auto360
