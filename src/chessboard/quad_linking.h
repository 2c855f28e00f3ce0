// Joins quads that face each other across a board corner, and sorts them into groups.
#pragma once

#include <opencv2/core.hpp>

#include "src/chessboard/quad.h"

namespace qm::chessboard {

/// Whether corner `i` of `a` and corner `j` of `b` may be the same corner of a board.
using CornerTest = bool (*)(const ChessboardQuad& a, int i, const ChessboardQuad& b, int j);

/// Each quad lies in the quarter, between the other's mid-lines, that holds the other's corner.
[[nodiscard]] bool LieDiagonally(const ChessboardQuad& a, int i, const ChessboardQuad& b, int j);

/// Stricter: each corner also lies clear beyond both sides that meet in the other.
[[nodiscard]] bool matchCorners(const ChessboardQuad& a, int i, const ChessboardQuad& b, int j);

/// Links every free corner to the nearest free one that passes `test`. The quads come from an
/// image at level `dilation`; the higher it is, the wider the gap that a link may span.
void findQuadNeighbors(QuadList& quads, int dilation, CornerTest test = matchCorners);

enum class Traversal { kDepthFirst, kBreadthFirst };

/// The next group of linked quads that have no group yet; empty when there is none.
[[nodiscard]] QuadGroup findConnectedQuads(QuadList& quads, int group_index,
                                           Traversal traversal = Traversal::kDepthFirst);

/// The mean of the quads' centres.
[[nodiscard]] cv::Point2f GroupCentre(const QuadGroup& group);

/// Unlinks and removes the quad that sticks out most: the one without which the convex hull of
/// the quads' centres and `centre` is smallest. The last quad takes its place.
void RemoveOutermostQuad(QuadGroup& group, cv::Point2f centre);

/// Trims a group to the most dark squares that a board of `pattern` inner corners can have.
void cleanFoundConnectedQuads(QuadGroup& group, cv::Size pattern);

/// A group with the list that owns its quads and the dilation level that it was found at.
struct QuadRun {
  QuadList quads;
  QuadGroup group;
  int dilation = 0;
};

/// Extends `best` at a corner that awaits a partner by a copy of one of `candidates`, which come
/// from level `dilation`. The copy is linked but not labelled; the candidate is marked labelled so
/// that it is not taken again. Returns -1 after adding a quad, 1 when none fits.
int augmentBestRun(QuadList& candidates, int dilation, QuadRun& best,
                   CornerTest test = matchCorners);

}  // namespace qm::chessboard
