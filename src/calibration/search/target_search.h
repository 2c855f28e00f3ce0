// The first search for a corner target: as a chessboard of 2 x 2 inner corners in the enlarged
// bird view. OpenCV's exceptions pass through.
#pragma once

#include <optional>

#include "src/calibration/search/corner_target.h"

namespace qm::calibration::auto360 {

/// The centre cell's corners in the camera's frame, row by row as the bird view shows them,
/// provided that they look like a square on the floor. The window is enlarged by `zoom` first.
[[nodiscard]] std::optional<Quad> autoCornerFinder_main_pnp(const TargetWindow& window, float zoom);

/// Orders the corners row by row. True when the image around them correlates with a target by
/// more than `threshold`.
[[nodiscard]] bool checkChessCornersByTemplate(Quad& corners, const cv::Mat& grey, float threshold);

/// For trying out a target: its ordered corners in a BGR image, unchecked. Also writes the marked
/// image as "colorShow-N.jpg" into the working directory.
std::optional<Quad> autoCornerFinder_main(const cv::Mat& colour);

}  // namespace qm::calibration::auto360
