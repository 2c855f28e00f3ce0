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
/// untouched) or a lattice that contradicts itself. OpenCV's exceptions pass through. A group
/// that shows no edge of the board is read through a square window of the pattern's longer side;
/// a whole pattern's worth of corners from it comes from a group of another shape and gives 0.
/// If the working directory has a folder "cornerDump", diagnostic files are written there.
///
/// Its dilations, quad tolerances and link bounds are fixed in pixels. OpenCV's finder finds 12
/// boards in its 640 x 480 sample photographs of a 9 x 6 board shrunk to 160 x 120; this one finds
/// none, and 17 in 26 at full size. Of its 9 misses there, 6 have a level at which a group of the
/// board's 35 squares reads all 54 corners within 2.32 px. But the largest group of all levels is
/// kept, of equals the last: a group of equal size from a later level, or one with a stray quad
/// more from any level, is kept instead and cannot be completed.
int cvFindChessboardCorners3(const cv::Mat& image, cv::Size pattern,
                             std::vector<cv::Point2f>& corners, int min_corners);

}  // namespace qm::chessboard
