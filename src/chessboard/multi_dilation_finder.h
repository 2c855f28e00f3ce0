// The finder for boards whose squares do not all separate at the same dilation: it keeps the
// largest lattice of any level and completes it with squares from the others.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace qm::chessboard {

/// Searches an 8-bit grey or colour image for `pattern` inner corners (2 to 127 each way).
/// `corners` receives at most `pattern.area()` points, unrefined, lattice line by lattice line;
/// the lines may run along either side of the board, in either direction.
///
/// Returns 1 with at least `min_corners` corners, 0 with fewer, and -1 for bad input (`corners`
/// untouched) or a lattice that contradicts itself. OpenCV's exceptions pass through.
/// If the working directory has a folder "cornerDump", diagnostic files are written there.
int cvFindChessboardCorners3(const cv::Mat& image, cv::Size pattern,
                             std::vector<cv::Point2f>& corners, int min_corners);

}  // namespace qm::chessboard
