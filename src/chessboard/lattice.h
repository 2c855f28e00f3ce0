// Gives the corners of a group of quads their rows and columns, and reads the inner ones out.
// A `pattern` counts inner corners, per row and per column.
#pragma once

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "src/chessboard/quad.h"

namespace qm::chessboard {

// The inner corners that a pattern may have each way.
constexpr int kMinPatternSide = 2;
constexpr int kMaxPatternSide = 127;

/// Spreads labels over the group: from a fresh seed on the `firstRun`, else from the quads that
/// have them. Then unites the corners that share a label and marks those that await a partner.
void labelQuadGroup(const QuadGroup& group, cv::Size pattern, bool firstRun);

/// The lattice places of a labelled group where inner corners are expected.
struct InnerLattice {
  /// The pattern, turned as the labels run. While no edge of the board is known, a square of the
  /// pattern's longer side.
  cv::Size size;
  /// Row by row; nothing where fewer than two quads meet.
  std::vector<std::optional<cv::Point2f>> places;
  /// False when three quads meet at a place; `places` ends before it.
  bool consistent = true;

  [[nodiscard]] std::vector<cv::Point2f> Corners() const;
};

[[nodiscard]] InnerLattice ReadInnerLattice(const QuadGroup& group, cv::Size pattern);

/// True when the labelled group is a whole board, clear of the image's rim. `corners` then holds
/// rows of `pattern.width`; for an upright board from the top, each from left to right.
[[nodiscard]] bool checkQuadGroup(const QuadGroup& group, std::vector<cv::Point2f>& corners,
                                  cv::Size pattern, cv::Size image_size);

/// True when the corners of every row and column advance steadily from its first to its last.
[[nodiscard]] bool icvCheckBoardMonotony(const std::vector<cv::Point2f>& corners, cv::Size pattern);

/// Swaps rows and columns of a list with `rows` rows.
void TransposeCorners(std::vector<cv::Point2f>& corners, int rows);

/// Reverses each row in place.
void MirrorRows(std::vector<cv::Point2f>& corners, int row_length);

/// Positive when the columns run clockwise of the rows on the screen, as in a page of text.
[[nodiscard]] double Handedness(const std::vector<cv::Point2f>& corners, int row_length);

}  // namespace qm::chessboard
