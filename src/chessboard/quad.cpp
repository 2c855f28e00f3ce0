/*
 * Gives each quad four corner objects of its own, and joins two quads by making them share one of
 * these and point at each other.
 */
#include "src/chessboard/quad.h"

#include <algorithm>

namespace qm::chessboard {

ChessboardQuad::ChessboardQuad(const QuadOutline& outline) {
  for (int i = 0; i < kQuadCorners; ++i) {
    corners[i] = std::make_shared<ChessboardCorner>(ChessboardCorner{outline[i]});
  }
  // Must follow the loop, which creates the corners it measures. Linking later moves them.
  minEdgeSquared = GetMinDim();
}

int ChessboardQuad::neighborCount() const {
  return kQuadCorners - static_cast<int>(std::count(neighbors.begin(), neighbors.end(), nullptr));
}

int ChessboardQuad::SlotOf(const ChessboardQuad* quad) const {
  const auto slot = std::find(neighbors.begin(), neighbors.end(), quad);
  return slot == neighbors.end() ? -1 : static_cast<int>(slot - neighbors.begin());
}

float ChessboardQuad::GetMinDim() const {
  const auto side = [this](int i) { return DistanceSquared(Point(i), Point(i + 1)); };
  return std::min({side(0), side(1), side(2), side(3)});
}

void LinkQuads(ChessboardQuad& a, int i, ChessboardQuad& b, int j) {
  // Done before the next line replaces `a`'s corner, whose position it reads. The object of `b`
  // survives, with its row and column.
  b.Corner(j).position = Midpoint(a.Point(i), b.Point(j));
  a.corners[i] = b.corners[j];
  a.neighbors[i] = &b;
  b.neighbors[j] = &a;
}

}  // namespace qm::chessboard
