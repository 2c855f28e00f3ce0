// What all finders work on: the dark squares of an image as quadrangles, linked where they touch.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <opencv2/core.hpp>
#include <vector>

namespace qm::chessboard {

constexpr int kQuadCorners = 4;

struct ChessboardCorner {
  cv::Point2f position;
  int row = 0;  ///< With `column`, the place on the board's lattice, counted from a seed quad.
  int column = 0;
  bool awaitingPartner = true;  ///< On one quad only, and not known to be on the board's edge.
  bool used = false;            ///< Taken by a line search.
};

/// Two linked quads hold the same corner object.
using CornerPtr = std::shared_ptr<ChessboardCorner>;
using QuadOutline = std::array<cv::Point2f, kQuadCorners>;

struct ChessboardQuad {
  explicit ChessboardQuad(const QuadOutline& outline);

  /// Corner `i`, counted on round the quad.
  [[nodiscard]] ChessboardCorner& Corner(int i) const { return *corners[i % kQuadCorners]; }
  [[nodiscard]] cv::Point2f Point(int i) const { return Corner(i).position; }
  [[nodiscard]] QuadOutline Outline() const { return {Point(0), Point(1), Point(2), Point(3)}; }

  [[nodiscard]] int neighborCount() const;

  /// The first slot that holds `quad`, or -1.
  [[nodiscard]] int SlotOf(const ChessboardQuad* quad) const;

  /// The shortest side, squared, as the corners lie now.
  [[nodiscard]] float GetMinDim() const;

  std::array<CornerPtr, kQuadCorners> corners;            ///< In outline order.
  std::array<ChessboardQuad*, kQuadCorners> neighbors{};  ///< Slot i shares corner i.
  float minEdgeSquared;                                   ///< `GetMinDim` before any linking.
  int groupIndex = -1;
  bool isLabeled = false;
};

/// Owns quads. Growing or moving it leaves their addresses, and so their links, valid.
using QuadList = std::deque<ChessboardQuad>;

/// Quads of a `QuadList` that hang together.
using QuadGroup = std::vector<ChessboardQuad*>;

[[nodiscard]] inline float DistanceSquared(cv::Point2f a, cv::Point2f b) {
  return (a - b).dot(a - b);
}

[[nodiscard]] inline cv::Point2f Midpoint(cv::Point2f a, cv::Point2f b) { return (a + b) * 0.5f; }

/// Makes corner `i` of `a` and corner `j` of `b` one corner, halfway between them.
void LinkQuads(ChessboardQuad& a, int i, ChessboardQuad& b, int j);

}  // namespace qm::chessboard
