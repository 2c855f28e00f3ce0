// Orders the corners of a board with one odd and one even side by walking down two opposite edges
// and collecting the corners along the straight line between them.
// A `pattern` counts inner corners, per row and per column.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "src/chessboard/quad.h"

namespace qm::chessboard {

/// The next group of linked quads that have no group yet, in list order; empty when there is none.
[[nodiscard]] QuadGroup FindConnectedQuads(QuadList& quads, int group_id);

/// Trims a group to the number of dark squares that the board has.
void CleanFoundConnectedQuads(QuadGroup& group, cv::Size pattern);

/// The unused inner corners nearer than `tolerance` pixels to the line through `p1` and `p2`,
/// nearest to `p1` first. They are marked used. None when there are more than any row can have.
std::vector<cv::Point2f> FindCornersCloseToLine(const QuadGroup& group, cv::Point2f p1,
                                                cv::Point2f p2, int tolerance);

/// How many corners `FindCornersCloseToLine` would give. Marks none.
[[nodiscard]] int CheckCornersCloseToLine(const QuadGroup& group, cv::Point2f p1, cv::Point2f p2,
                                          int tolerance);

/// True when the group is the board; `corners` then receives its rows of `pattern.width`.
[[nodiscard]] bool CheckQuadGroup(const QuadGroup& group, cv::Size pattern,
                                  std::vector<cv::Point2f>& corners);

/// Tries the groups of `quads` in turn until one is the board.
[[nodiscard]] bool OrderFirstBoard(QuadList& quads, cv::Size pattern,
                                   std::vector<cv::Point2f>& corners);

}  // namespace qm::chessboard
