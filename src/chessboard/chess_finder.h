// The finder that goes by topology: once its dark squares have grown together, a board is the one
// region whose holes are exactly its enclosed light squares.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "src/chessboard/chess_fields.h"

namespace qm::chessboard::Calibration {

/// Reusable, on one thread at a time. Its sizes count squares, not inner corners.
class ChessFinder {
 public:
  /// Searches an 8-bit grey image for a board of `squares`, one side odd and one even. Returns 1
  /// with all inner corners, unrefined, in rows of `squares.width - 1`; else 0 with none.
  int dmFindChessBoardCornerGuesses2(const cv::Mat& image, cv::Size squares,
                                     std::vector<cv::Point2f>& corners);

  void SetChessSize(cv::Size squares);
  [[nodiscard]] cv::Size GetChessSize() const { return squares_; }

 private:
  void CalculateHolesCount();

  /// The outlines of the board's dark squares.
  bool ExtractBoard(const cv::Mat& smoothed, std::vector<DChessFieldInfo>& fields);

  /// Grows the dark areas by up to `steps` pixels until a board shows, and leaves its shape in
  /// the mask and the growth it took in `steps`.
  bool EulerFilter(const cv::Mat& dark, int& steps);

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
