// The finder that goes by topology: once its dark squares have grown together, a board is the one
// region whose holes are exactly its enclosed light squares.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "src/chessboard/chess_fields.h"

namespace qm::chessboard::Calibration {

/// Reusable, on one thread at a time. Its sizes count squares, not inner corners.
///
/// Its growth, erosions and margins are fixed in pixels. It searches only where a square may be
/// 18 px or more, taken as 0.95 of the image's shorter side over the board's fewer squares: for
/// 10 x 7 squares, a shorter side of 133 px. Of OpenCV's 640 x 480 sample photographs of such a
/// board it finds 12 in 26. In most of the others a hand, a sleeve or a chair that touches the
/// board joins its region, and the light gaps that it encloses count as holes too: by the step at
/// which they close, the board's own holes close as well. On two the board meets the dark rim of
/// the photograph, and the first step clears much of it with the rim as clutter, for good; on one
/// its squares differ so in size that no erosion parts exactly its 35 dark ones. At 320 x 240 it
/// finds none of them, and at 160 x 120 it does not search.
class ChessFinder {
 public:
  /// Searches an 8-bit grey image for a board of `squares`, one side odd and one even. Returns 1
  /// with all inner corners in rows of `squares.width - 1`; else 0 with none. The corners are
  /// unrefined and, since the squares are measured as grown, up to some 6 px off.
  int dmFindChessBoardCornerGuesses2(const cv::Mat& image, cv::Size squares,
                                     std::vector<cv::Point2f>& corners);

  void SetChessSize(cv::Size squares);
  [[nodiscard]] cv::Size GetChessSize() const { return squares_; }

 private:
  void CalculateHolesCount();

  /// The outlines of the board's dark squares.
  bool ExtractBoard(const cv::Mat& smoothed, std::vector<DChessFieldInfo>& fields);

  /// Grows `dark` in place, by i pixels at step i, so 1 + 2 + ... + i pixels in all, and keeps
  /// only its innermost regions, until a board shows. Leaves the board's shape in the mask, the
  /// grown image in `dark` and the steps taken in `steps`.
  bool EulerFilter(cv::Mat& dark, int& steps);

  /// Clears from the mask what lacks a board's proportions. True when one region is left.
  bool TopolodgyFilter();

  /// Erodes the mask until it falls apart into the board's dark squares.
  bool FindQuads(int steps, std::vector<DChessFieldInfo>& fields) const;

  cv::Size squares_;
  int holes_ = 0;  ///< Light squares that do not touch the board's edge.
  cv::Mat mask_;   ///< Of the image's size, during a search.
  cv::Rect roi_;   ///< Around the board.
};

}  // namespace qm::chessboard::Calibration
