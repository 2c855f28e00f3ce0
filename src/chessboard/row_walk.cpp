/*
 * Puts the inner corners of a board in order by walking it row by row along the links between its
 * dark squares. `OrderFirstBoard` takes already linked quads group by group, trims each group to
 * the board's number of dark squares and accepts the first whose walk yields every corner. The
 * walk finds both ends of the first row from the squares' neighbour counts, collects the corners
 * near the line between them, then moves both ends on by one row. Collected corners are marked
 * `used`, which steers the later steps and means that a group can be walked only once.
 */
#include "src/chessboard/row_walk.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "src/chessboard/lattice.h"
#include "src/chessboard/quad_linking.h"
#include "src/chessboard/utility.h"

namespace qm::chessboard {
namespace {

constexpr size_t kMaxCornersOnLine = 49;

// A dark square's number of neighbours tells where on the board it lies.
constexpr int kCornerSquare = 1;
constexpr int kEdgeSquare = 2;
constexpr int kInnerSquare = 4;

/// An inner corner, as one of its two quads holds it.
struct Joint {
  // Read through the quad, which must outlive the joint.
  [[nodiscard]] cv::Point2f Point() const { return quad->Point(slot); }

  const ChessboardQuad* quad;
  int slot;
};

/// The walk's rows run along the odd side.
cv::Size OddSideFirst(cv::Size pattern) {
  // 6 x 9 is turned into 9 x 6, while 9 x 6 stays as it is.
  return pattern.height % 2 == 1 ? cv::Size(pattern.height, pattern.width) : pattern;
}

size_t DarkSquares(cv::Size pattern) {
  const cv::Size walk = OddSideFirst(pattern);
  // For 9 x 6, each line of 10 squares has 5 dark ones, and there are 7 lines: 35.
  return (walk.width + 1) / 2 * (walk.height + 1);
}

bool HasKind(const ChessboardQuad* quad, int kind) {
  return quad != nullptr && quad->neighborCount() == kind;
}

int CountNeighbors(const ChessboardQuad& quad, int kind) {
  return static_cast<int>(std::count_if(quad.neighbors.begin(), quad.neighbors.end(),
                                        [kind](auto* other) { return HasKind(other, kind); }));
}

std::optional<Joint> JointWith(const ChessboardQuad& quad, int kind) {
  for (int slot = 0; slot < kQuadCorners; ++slot) {
    if (HasKind(quad.neighbors[slot], kind)) return Joint{&quad, slot};
  }
  return std::nullopt;
}

std::vector<ChessboardCorner*> UnusedCornersNearLine(const QuadGroup& group, cv::Point2f p1,
                                                     cv::Point2f p2, int tolerance) {
  cv::Vec4f line;
  cv::fitLine(std::vector{p1, p2}, line, cv::DIST_L2, 0, 0.01, 0.01);
  std::vector<ChessboardCorner*> near;
  for (const ChessboardQuad* quad : group) {
    for (int slot = 0; slot < kQuadCorners; ++slot) {
      ChessboardCorner* corner = &quad->Corner(slot);
      // A corner without a neighbour lies on the group's outline and is no inner corner.
      if (quad->neighbors[slot] == nullptr || corner->used) continue;
      // Both quads of a link hold the same corner object, so it turns up twice; the search by
      // address keeps it once. The line is endless, so corners beyond `p1` and `p2` count too.
      if (Utility::CalcDistPointToLine2D(corner->position, line) < static_cast<float>(tolerance) &&
          std::find(near.begin(), near.end(), corner) == near.end()) {
        near.push_back(corner);
      }
    }
  }
  // Too many corners count as none: the row comes out empty and nothing is marked used.
  if (near.size() > kMaxCornersOnLine) near.clear();
  return near;
}

/// Half the shortest side: any more could reach into the next row.
int LineTolerance(const QuadGroup& group) {
  // Measured on the corners as linking has moved them, not taken from `minEdgeSquared`. A shortest
  // side of 21 px gives 10.5, rounded up to 11.
  float shortest_sq = group.front()->GetMinDim();
  for (const ChessboardQuad* quad : group) shortest_sq = std::min(shortest_sq, quad->GetMinDim());
  return cvCeil(std::sqrt(shortest_sq) / 2);
}

/// The first row starts at a dark corner square of the board.
std::optional<Joint> FirstRowStart(const QuadGroup& group) {
  for (const ChessboardQuad* quad : group) {
    // On a 9 x 6 board, the inner square next to a dark corner square touches that square, two
    // edge squares and one inner square. The other inner squares touch at least two inner ones.
    if (HasKind(quad, kInnerSquare) && CountNeighbors(*quad, kInnerSquare) <= 1) {
      return JointWith(*quad, kCornerSquare);
    }
  }
  return std::nullopt;
}

/// It ends at a light corner square, where two dark edge squares meet.
std::optional<Joint> FirstRowEnd(const QuadGroup& group, cv::Point2f start, int row_length,
                                 int tolerance) {
  std::optional<Joint> nearest;
  for (const ChessboardQuad* quad : group) {
    if (!HasKind(quad, kEdgeSquare) || CountNeighbors(*quad, kInnerSquare) != 1) continue;
    const std::optional<Joint> end = JointWith(*quad, kEdgeSquare);
    // This only counts and marks nothing used, so several ends can be tried. The line to the far
    // light corner runs aslant and misses most of the row.
    if (!end || CheckCornersCloseToLine(group, start, end->Point(), tolerance) != row_length) {
      continue;
    }
    if (!nearest ||
        DistanceSquared(start, end->Point()) < DistanceSquared(start, nearest->Point())) {
      nearest = end;
    }
  }
  return nearest;
}

/// From the end of a row to the same end of the next. Edge and inner squares alternate along the
/// way; of an inner square's two unused corners, the outer one leads to the less linked square.
std::optional<Joint> StepAlongEdge(const Joint& from) {
  std::optional<Joint> next;
  // One more than a square can have, so the first unused link found is always taken.
  int fewest = kInnerSquare + 1;
  const ChessboardQuad* across = from.quad->neighbors[from.slot];
  for (const ChessboardQuad* quad : {from.quad, across}) {
    for (int slot = 0; slot < kQuadCorners; ++slot) {
      const ChessboardQuad* neighbor = quad->neighbors[slot];
      // On a 9 x 6 board, after the first row the inner square beside the dark corner has two
      // unused corners, towards an edge square with 2 neighbours and an inner one with 4. The edge
      // square wins, which keeps the walk on the rim. After the last row no unused corner is left,
      // and the walk ends.
      if (neighbor != nullptr && !quad->Corner(slot).used && neighbor->neighborCount() < fewest) {
        next = Joint{quad, slot};
        fewest = neighbor->neighborCount();
      }
    }
  }
  return next;
}

std::vector<cv::Point2f> WalkRows(const QuadGroup& group, int row_length) {
  std::vector<cv::Point2f> corners;
  std::optional<Joint> start = FirstRowStart(group);
  if (!start) return corners;
  // A start was found, so the group is not empty, as `LineTolerance` requires.
  const int tolerance = LineTolerance(group);
  std::optional<Joint> end = FirstRowEnd(group, start->Point(), row_length, tolerance);
  for (; start && end; start = StepAlongEdge(*start), end = StepAlongEdge(*end)) {
    // Marks the row used before the loop steps on; otherwise a step could lead back into the same
    // row.
    const auto row = FindCornersCloseToLine(group, start->Point(), end->Point(), tolerance);
    // A row of the wrong length ends the walk early, and `CheckQuadGroup` then rejects the group
    // by its corner count.
    if (static_cast<int>(row.size()) != row_length) break;
    corners.insert(corners.end(), row.begin(), row.end());
  }
  return corners;
}

}  // namespace

// Replaces the order of the search by that of the list, which decides which quad is met first in
// the walk and in ties when trimming. `group_id` must be new to the list, since the scan picks
// quads by it alone.
QuadGroup FindConnectedQuads(QuadList& quads, int group_id) {
  QuadGroup group = findConnectedQuads(quads, group_id);
  auto member = group.begin();
  for (auto quad = quads.begin(); member != group.end(); ++quad) {
    if (quad->groupIndex == group_id) *member++ = &*quad;
  }
  return group;
}

// Takes the centre anew for each removal, whereas `cleanFoundConnectedQuads` keeps the first one.
void CleanFoundConnectedQuads(QuadGroup& group, cv::Size pattern) {
  while (group.size() > DarkSquares(pattern)) RemoveOutermostQuad(group, GroupCentre(group));
}

std::vector<cv::Point2f> FindCornersCloseToLine(const QuadGroup& group, cv::Point2f p1,
                                                cv::Point2f p2, int tolerance) {
  std::vector<cv::Point2f> row;
  for (ChessboardCorner* corner : UnusedCornersNearLine(group, p1, p2, tolerance)) {
    corner->used = true;
    row.push_back(corner->position);
  }
  // Starts the row at `p1`, whatever order the quads came in.
  std::stable_sort(row.begin(), row.end(), [p1](cv::Point2f a, cv::Point2f b) {
    return Utility::Distance(p1, a) < Utility::Distance(p1, b);
  });
  return row;
}

int CheckCornersCloseToLine(const QuadGroup& group, cv::Point2f p1, cv::Point2f p2, int tolerance) {
  return static_cast<int>(UnusedCornersNearLine(group, p1, p2, tolerance).size());
}

bool CheckQuadGroup(const QuadGroup& group, cv::Size pattern, std::vector<cv::Point2f>& corners) {
  const cv::Size walk = OddSideFirst(pattern);
  if (std::min(walk.width, walk.height) < kMinPatternSide) return false;
  // A group that lacks even one square is refused before its corners are marked.
  if (group.size() != DarkSquares(pattern)) return false;
  std::vector<cv::Point2f> rows = WalkRows(group, walk.width);
  if (static_cast<int>(rows.size()) != walk.area()) return false;

  // The walk may start at either dark corner, and the rows' handedness differs between the two.
  // Mirroring brings both to the same one.
  if (Handedness(rows, walk.width) > 0) MirrorRows(rows, walk.width);
  // For a 6 x 9 pattern the walk gave 6 rows of 9, which become 9 rows of 6. This also reverses
  // the handedness.
  if (pattern.height % 2 == 1) TransposeCorners(rows, walk.height);
  // Reached on success only; until then the caller's list is untouched.
  corners = std::move(rows);
  return true;
}

bool OrderFirstBoard(QuadList& quads, cv::Size pattern, std::vector<cv::Point2f>& corners) {
  // Ids count from 0, so the quads must come without a group index. Each round claims at least two
  // quads or ends the loop.
  for (int id = 0;; ++id) {
    QuadGroup group = FindConnectedQuads(quads, id);
    CleanFoundConnectedQuads(group, pattern);
    if (group.empty()) return false;
    if (CheckQuadGroup(group, pattern, corners)) return true;
  }
}

}  // namespace qm::chessboard
