// Dark squares known by their outlines only, and how they become linked quads: a board corner is
// where two outlines come closest.
#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <vector>

#include "src/chessboard/quad.h"

namespace qm::chessboard::Calibration {

/// Where one square touches another.
struct FieldContact {
  int other = -1;  ///< The other square; -1 in an empty slot.
  int other_point = 0;
  int own_point = 0;
  double distance_sq = -1;
};

/// One dark square.
struct DChessFieldInfo {
  std::vector<cv::Point2f> points;       ///< Its convex hull, in image coordinates.
  std::array<FieldContact, 4> contacts;  ///< Filled from the front.
  double reach = 0;                      ///< Squared distance up to which another square touches.
};

/// Fills the contacts of all squares.
void FindQuadsNeighbours(std::vector<DChessFieldInfo>& fields);

/// One linked quad per square. False when a square touches none, or a contact is one-sided.
[[nodiscard]] bool InitQuads(const std::vector<DChessFieldInfo>& fields, QuadList& quads);

}  // namespace qm::chessboard::Calibration
