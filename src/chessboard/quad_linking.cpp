/*
 * Links quads corner to corner, gathers linked quads into groups, and trims or extends a group.
 * `NearestPartner` does the search both for linking within one list and for extending a group from
 * another; the two differ in which corners they call available. Links must exist before groups are
 * gathered, because the gathering follows them from quad to quad. The quads themselves carry the
 * state: their links, their group index and the mark of a candidate already taken.
 */
#include "src/chessboard/quad_linking.h"

#include <algorithm>
#include <limits>
#include <opencv2/imgproc.hpp>

namespace qm::chessboard {
namespace {

// The endless line through two points, not the stretch between them.
struct Line {
  /// Positive when `p` and `q` lie on one side, negative on opposite sides, 0 if one is on it.
  [[nodiscard]] double Compare(cv::Point2f p, cv::Point2f q) const {
    // The sign of each cross product tells a point's side. For the line from (0, 0) to (1, 0), the
    // points (0, 2) and (0, -3) give 2 * -3 = -6: opposite sides.
    return (to - from).cross(p - from) * (to - from).cross(q - from);
  }

  cv::Point2f from;
  cv::Point2f to;
};

/// True when neither mid-line of the quad runs between `p` and `q`, or through them.
bool InSameQuarter(const ChessboardQuad& quad, cv::Point2f p, cv::Point2f q) {
  const auto middle = [&quad](int side) {
    return Midpoint(quad.Point(side), quad.Point(side + 1));
  };
  return Line{middle(0), middle(2)}.Compare(p, q) > 0 &&
         Line{middle(1), middle(3)}.Compare(p, q) > 0;
}

/// True when both sides that meet in corner `i` separate `p` from the quad.
bool LiesBeyondCorner(const ChessboardQuad& quad, int i, cv::Point2f p) {
  // The opposite corner stands for the inside of the quad. Indices past 3 wrap round in `Point`.
  const cv::Point2f inside = quad.Point(i + 2);
  return Line{quad.Point(i), quad.Point(i + 1)}.Compare(inside, p) < 0 &&
         Line{quad.Point(i), quad.Point(i + 3)}.Compare(inside, p) < 0;
}

/// The squared gap that dilation opens between two corners found at these levels.
float DilationGapSquared(int level_a, int level_b) {
  // Two quads of level 1 give 2 * 5 * 5 = 50, a gap of about 7 px; two of level 6 give 2 * 15 * 15
  // = 450, about 21 px.
  return static_cast<float>(2 * (2 * level_a + 3) * (2 * level_b + 3));
}

struct Partner {
  ChessboardQuad* quad = nullptr;
  int slot = 0;
};

/// The nearest corner among `others` that is `available`, within reach and passes `test`.
template <typename Available>
Partner NearestPartner(const ChessboardQuad& quad, int i, QuadList& others, float gap_sq,
                       CornerTest test, Available available) {
  Partner nearest;
  float nearest_sq = std::numeric_limits<float>::max();
  for (ChessboardQuad& other : others) {
    // The smaller quad sets the limit, by its size before any linking. At level 1, shortest sides
    // of 10 and 20 px give 50 + 100 = 150, a reach of about 12 px.
    const float reach_sq = gap_sq + std::min(quad.minEdgeSquared, other.minEdgeSquared);
    for (int j = 0; j < kQuadCorners; ++j) {
      if (!available(other, j)) continue;
      const float distance_sq = DistanceSquared(quad.Point(i), other.Point(j));
      // The costlier `test` runs last. A corner that fails it does not lower `nearest_sq`, so a
      // farther one can still win; of equally near ones, the first does.
      if (distance_sq < nearest_sq && distance_sq <= reach_sq && test(quad, i, other, j)) {
        nearest = {&other, j};
        nearest_sq = distance_sq;
      }
    }
  }
  return nearest;
}

cv::Point2f Centre(const ChessboardQuad* quad) {
  return (quad->Point(0) + quad->Point(1) + quad->Point(2) + quad->Point(3)) * 0.25f;
}

void Unlink(ChessboardQuad& quad) {
  for (ChessboardQuad*& neighbor : quad.neighbors) {
    if (neighbor == nullptr) continue;
    // `LinkQuads` enters a link at both ends, so the slot is found. The two quads go on sharing
    // the corner object.
    neighbor->neighbors[neighbor->SlotOf(&quad)] = nullptr;
    neighbor = nullptr;
  }
}

}  // namespace

// Take `a` from (0, 0) to (10, 10) and its corner (10, 10). A quad from (12, 12) to (22, 22)
// passes. One straight beside it, from (12, 0) to (22, 10), fails at its corner (12, 10): the
// opposite corner (22, 0) lies across the mid-line y = 5 of `a`.
bool LieDiagonally(const ChessboardQuad& a, int i, const ChessboardQuad& b, int j) {
  const cv::Point2f corner = a.Point(i);
  return InSameQuarter(a, corner, b.Point(j)) && InSameQuarter(a, corner, b.Point(j + 2)) &&
         InSameQuarter(b, corner, b.Point(j)) && InSameQuarter(b, corner, a.Point(i + 2));
}

// Refuses overlap: beside a quad from (0, 0) to (10, 10), one from (9, 9) to (19, 19) passes
// `LieDiagonally` but not this.
bool matchCorners(const ChessboardQuad& a, int i, const ChessboardQuad& b, int j) {
  return LieDiagonally(a, i, b, j) && LiesBeyondCorner(a, i, b.Point(j)) &&
         LiesBeyondCorner(b, j, a.Point(i));
}

void findQuadNeighbors(QuadList& quads, int dilation, CornerTest test) {
  const float gap_sq = DilationGapSquared(dilation, dilation);
  for (ChessboardQuad& quad : quads) {
    const auto is_free = [&quad](const ChessboardQuad& other, int slot) {
      return &other != &quad && other.neighbors[slot] == nullptr;
    };
    for (int i = 0; i < kQuadCorners; ++i) {
      if (quad.neighbors[i] != nullptr) continue;
      // If the nearest corner belongs to a quad already linked to this one, corner `i` stays free;
      // the next nearest is not tried.
      const Partner partner = NearestPartner(quad, i, quads, gap_sq, test, is_free);
      // Two squares of a board meet in one corner at most.
      if (partner.quad != nullptr && partner.quad->SlotOf(&quad) < 0) {
        LinkQuads(quad, i, *partner.quad, partner.slot);
      }
    }
  }
}

QuadGroup findConnectedQuads(QuadList& quads, int group_index, Traversal traversal) {
  QuadGroup group;
  std::deque<ChessboardQuad*> pending;
  const auto admit = [&](ChessboardQuad* quad) {
    // The index marks a quad as visited, so `group_index` must not be negative, or the search
    // would admit the same quads again without end.
    if (quad == nullptr || quad->groupIndex >= 0 || quad->neighborCount() == 0) return;
    quad->groupIndex = group_index;
    group.push_back(quad);
    traversal == Traversal::kDepthFirst ? pending.push_front(quad) : pending.push_back(quad);
  };
  // Quads without links are passed over as seeds, so an empty group tells the caller that no
  // linked quad is left to gather.
  for (auto seed = quads.begin(); seed != quads.end() && group.empty(); ++seed) admit(&*seed);
  while (!pending.empty()) {
    const ChessboardQuad* quad = pending.front();
    pending.pop_front();
    for (ChessboardQuad* neighbor : quad->neighbors) admit(neighbor);
  }
  return group;
}

// Divides by the group's size, so the group must not be empty.
cv::Point2f GroupCentre(const QuadGroup& group) {
  cv::Point2f sum;
  for (const ChessboardQuad* quad : group) sum += Centre(quad);
  return sum / static_cast<float>(group.size());
}

void RemoveOutermostQuad(QuadGroup& group, cv::Point2f centre) {
  std::vector<cv::Point2f> centres(group.size());
  std::transform(group.begin(), group.end(), centres.begin(), Centre);
  std::vector<double> area_without;
  std::vector<cv::Point2f> hull;
  for (cv::Point2f& left_out : centres) {
    // `centre` stands in for the quad left out; the second swap puts both back.
    std::swap(left_out, centre);
    cv::convexHull(centres, hull, /*clockwise=*/true);
    area_without.push_back(cv::contourArea(hull));
    std::swap(left_out, centre);
  }
  const auto smallest = std::min_element(area_without.begin(), area_without.end());
  ChessboardQuad*& outermost = group[smallest - area_without.begin()];
  // The quad keeps its group index, so no later search gathers it again. Neighbours that it alone
  // connected stay in the group.
  Unlink(*outermost);
  outermost = group.back();
  group.pop_back();
}

void cleanFoundConnectedQuads(QuadGroup& group, cv::Size pattern) {
  // A 9 x 6 pattern has 10 * 7 = 70 squares, 35 of them dark; 8 x 6 has 63, of which up to 32 are.
  const size_t dark_squares = ((pattern.width + 1) * (pattern.height + 1) + 1) / 2;
  if (group.size() <= dark_squares) return;
  const cv::Point2f centre = GroupCentre(group);
  while (group.size() > dark_squares) RemoveOutermostQuad(group, centre);
}

int augmentBestRun(QuadList& candidates, int dilation, QuadRun& best, CornerTest test) {
  const float gap_sq = DilationGapSquared(dilation, best.dilation);
  const auto is_untaken = [](const ChessboardQuad& other, int) { return !other.isLabeled; };
  for (ChessboardQuad* quad : best.group) {
    for (int i = 0; i < kQuadCorners; ++i) {
      // Linking does not clear this mark. `labelQuadGroup` must run between calls to bring it up
      // to date.
      if (!quad->Corner(i).awaitingPartner) continue;
      const auto [candidate, slot] = NearestPartner(*quad, i, candidates, gap_sq, test, is_untaken);
      if (candidate == nullptr) continue;

      candidate->isLabeled = true;
      ChessboardQuad& added = best.quads.emplace_back(candidate->Outline());
      added.groupIndex = quad->groupIndex;
      LinkQuads(added, slot, *quad, i);  // Keeps the group's corner object, and so its label.
      // May move the storage that the outer loop runs over, so the function has to return straight
      // after.
      best.group.push_back(&added);
      return -1;
    }
  }
  return 1;
}

}  // namespace qm::chessboard
