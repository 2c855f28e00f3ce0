/*
 * Gives each quad of a linked group its place on an integer lattice and reads the board's inner
 * corners from those places. labelQuadGroup must run first: it spreads labels from one seed quad,
 * averages corners that meet and marks those that still lack a partner. ReadInnerLattice and
 * checkQuadGroup build on these labels, marks and averaged positions. The remaining functions
 * reorder or test plain corner lists that are stored row by row.
 */
#include "src/chessboard/lattice.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

namespace qm::chessboard {
namespace {

// Sub-pixel refinement needs some image round a corner.
constexpr float kRimPixels = 5;

/// A lattice place: x is the column, y the row.
using Label = cv::Point;

Label LabelOf(const ChessboardCorner& corner) { return {corner.column, corner.row}; }

void SetLabel(ChessboardCorner& corner, Label label) {
  corner.column = label.x;
  corner.row = label.y;
}

/// The corners of a group by (row, column). A shared corner is listed once for each of its quads.
using Places = std::map<std::pair<int, int>, std::vector<ChessboardCorner*>>;

// Corners are grouped by label alone, linked or not, and the map's order yields them row by row.
Places CornersByPlace(const QuadGroup& group) {
  Places places;
  for (const ChessboardQuad* quad : group) {
    for (const CornerPtr& corner : quad->corners) {
      places[{corner->row, corner->column}].push_back(corner.get());
    }
  }
  return places;
}

// Labels 0 to 10 along an axis make 9 inner corners, since the two outermost lines are not
// counted.
struct LabelRange {
  explicit LabelRange(const Places& places) {
    for (const auto& [place, corners] : places) {
      const Label label = LabelOf(*corners.front());
      min = {std::min(min.x, label.x), std::min(min.y, label.y)};
      max = {std::max(max.x, label.x), std::max(max.y, label.y)};
    }
  }

  /// Inner corners along each axis, were the outermost labels the board's edge.
  [[nodiscard]] cv::Size Inner() const { return {max.x - min.x - 1, max.y - min.y - 1}; }
  [[nodiscard]] bool OnOuterColumn(Label label) const {
    return label.x == min.x || label.x == max.x;
  }
  [[nodiscard]] bool OnOuterRow(Label label) const { return label.y == min.y || label.y == max.y; }

  // Starts inverted, so that the first label replaces both ends. For an empty group it stays so,
  // and Inner is negative.
  Label min{kMaxPatternSide, kMaxPatternSide};
  Label max{-kMaxPatternSide, -kMaxPatternSide};
};

// Starts from the quad with the most links. The group must not be empty, as the result of the
// search is dereferenced.
void LabelSeed(const QuadGroup& group) {
  ChessboardQuad& seed = **std::max_element(group.begin(), group.end(), [](auto* a, auto* b) {
    return a->neighborCount() < b->neighborCount();
  });
  const Label unit_square[kQuadCorners] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < kQuadCorners; ++i) SetLabel(seed.Corner(i), unit_square[i]);
  seed.isLabeled = true;
}

/// A quad is its neighbour mirrored through the corner that they share.
bool LabelFromNeighbor(ChessboardQuad& quad) {
  for (int slot = 0; slot < kQuadCorners; ++slot) {
    const ChessboardQuad* neighbor = quad.neighbors[slot];
    if (neighbor == nullptr || !neighbor->isLabeled) continue;
    const int shared = neighbor->SlotOf(&quad);
    const auto known = [&](int step) { return LabelOf(neighbor->Corner(shared + step)); };
    const Label diagonal = known(0) - known(2);
    const Label labels[kQuadCorners] = {known(0), known(3) + diagonal, known(0) + diagonal,
                                        known(1) + diagonal};
    for (int step = 0; step < kQuadCorners; ++step) {
      SetLabel(quad.Corner(slot + step), labels[step]);
    }
    quad.isLabeled = true;
    return true;
  }
  return false;
}

void SpreadLabels(const QuadGroup& group) {
  // Sweeps until one labels nothing new. Quads that already have labels keep them, so a later run
  // can extend an earlier one.
  for (bool progress = true; progress;) {
    progress = false;
    for (auto quad = group.rbegin(); quad != group.rend(); ++quad) {
      if (!(*quad)->isLabeled && LabelFromNeighbor(**quad)) progress = true;
    }
  }
}

/// Whether the two outermost lines across one axis are the board's edges, given the inner corners
/// found along that axis and along the other. The shorter side's count proves it only once the
/// other axis is known to be the longer side.
bool SpansBoard(int along, int other, cv::Size pattern) {
  const auto [shorter, longer] = std::minmax(pattern.width, pattern.height);
  // For a 9 x 6 pattern, 9 along is proof by itself. 6 along is proof if the other axis shows 7 or
  // more; with 5 there, the 6 may be part of the side of 9.
  return along == longer || (along == shorter && other > shorter);
}

// Works out which way the board lies from an outermost line known to be its edge. With a 9 x 6
// pattern, a closed last column and an inner width of 6 mean that it lies turned, as 6 x 9. If
// neither line is closed the answer is a 9 x 9 square, large enough for both ways, whose area
// checkQuadGroup then refuses.
cv::Size ExpectedLatticeSize(const Places& places, const LabelRange& range, cv::Size pattern) {
  bool last_column_closed = false;
  bool last_row_closed = false;
  for (const auto& [place, corners] : places) {
    if (corners.front()->awaitingPartner) continue;
    const Label label = LabelOf(*corners.front());
    // Corners in the outer rows are left out, because the row's edge alone may have closed them.
    last_column_closed |= label.x == range.max.x && !range.OnOuterRow(label);
    last_row_closed |= label.y == range.max.y && !range.OnOuterColumn(label);
  }
  const cv::Size turned(pattern.height, pattern.width);
  if (last_column_closed) return range.Inner().width == pattern.width ? pattern : turned;
  if (last_row_closed) return range.Inner().height == pattern.width ? turned : pattern;
  const int longer = std::max(pattern.width, pattern.height);
  return {longer, longer};
}

bool IsClearOfRim(cv::Point2f p, cv::Size2f image) {
  return p.x >= kRimPixels && p.x <= image.width - kRimPixels && p.y >= kRimPixels &&
         p.y <= image.height - kRimPixels;
}

void OrderLikeText(std::vector<cv::Point2f>& corners, int row_length) {
  // Mirroring has to come first, as it changes which corner is first. Reversing the whole list is
  // a half turn and keeps the handedness.
  if (Handedness(corners, row_length) < 0) MirrorRows(corners, row_length);
  if (corners[0].y > corners[row_length].y) std::reverse(corners.begin(), corners.end());
}

/// Looks at `count` corners, `stride` apart.
bool AdvancesSteadily(const cv::Point2f* first, int count, int stride) {
  const cv::Point2f whole = first[(count - 1) * stride] - *first;
  // Ends that coincide would make the division below one by zero.
  if (std::abs(whole.x) + std::abs(whole.y) < FLT_EPSILON) return false;
  float reached = 0;
  for (int i = 1; i < count - 1; ++i) {
    const float share = (first[i * stride] - *first).dot(whole) / whole.dot(whole);
    if (share < reached || share > 1) return false;
    reached = share;
  }
  return true;
}

}  // namespace

void labelQuadGroup(const QuadGroup& group, cv::Size pattern, bool firstRun) {
  if (group.empty()) return;
  if (firstRun) LabelSeed(group);
  SpreadLabels(group);

  const Places places = CornersByPlace(group);
  const LabelRange range(places);
  const cv::Size inner = range.Inner();
  const bool columns_complete = SpansBoard(inner.width, inner.height, pattern);
  const bool rows_complete = SpansBoard(inner.height, inner.width, pattern);
  for (const auto& [place, corners] : places) {
    const Label label = LabelOf(*corners.front());
    const bool on_edge = (columns_complete && range.OnOuterColumn(label)) ||
                         (rows_complete && range.OnOuterRow(label));
    const bool met = corners.size() > 1;
    // A lone corner is in order only on a proven edge of the board; elsewhere another quad should
    // meet it.
    for (ChessboardCorner* corner : corners) corner->awaitingPartner = !met && !on_edge;
    // Both entries get the same position, so later readers may take either.
    if (met) {
      corners[0]->position = corners[1]->position =
          Midpoint(corners[0]->position, corners[1]->position);
    }
  }
}

// Gaps are dropped, so a result shorter than the lattice's area shows that corners are missing.
std::vector<cv::Point2f> InnerLattice::Corners() const {
  std::vector<cv::Point2f> corners;
  for (const auto& place : places) {
    if (place) corners.push_back(*place);
  }
  return corners;
}

InnerLattice ReadInnerLattice(const QuadGroup& group, cv::Size pattern) {
  const Places places = CornersByPlace(group);
  const LabelRange range(places);
  InnerLattice lattice;
  lattice.size = ExpectedLatticeSize(places, range, pattern);
  // Starts at 1 because the lowest labels are taken for the board's outer edge.
  for (int row = 1; row <= lattice.size.height; ++row) {
    for (int column = 1; column <= lattice.size.width; ++column) {
      const auto place = places.find({range.min.y + row, range.min.x + column});
      const size_t quads = place == places.end() ? 0 : place->second.size();
      // Only two dark squares meet at an inner corner, so a third means that labels clash. The
      // places read up to then are incomplete.
      if (quads > 2) {
        lattice.consistent = false;
        return lattice;
      }
      lattice.places.emplace_back();
      if (quads == 2) lattice.places.back() = place->second[1]->position;
    }
  }
  return lattice;
}

bool checkQuadGroup(const QuadGroup& group, std::vector<cv::Point2f>& corners, cv::Size pattern,
                    cv::Size image_size) {
  const InnerLattice lattice = ReadInnerLattice(group, pattern);
  // Filled even when the check fails, so callers must go by the return value.
  corners = lattice.Corners();
  const bool whole = lattice.consistent && lattice.size.area() == pattern.area() &&
                     static_cast<int>(corners.size()) == pattern.area();
  const auto clear_of_rim = [image_size](cv::Point2f p) { return IsClearOfRim(p, image_size); };
  if (!whole || !std::all_of(corners.begin(), corners.end(), clear_of_rim)) return false;

  // Must precede the ordering, since swapping rows and columns also flips the handedness.
  if (lattice.size.width != pattern.width) TransposeCorners(corners, lattice.size.height);
  OrderLikeText(corners, pattern.width);
  return true;
}

bool icvCheckBoardMonotony(const std::vector<cv::Point2f>& corners, cv::Size pattern) {
  // The size has to match before the loops take addresses inside the list.
  if (pattern.empty() || static_cast<int>(corners.size()) != pattern.area()) return false;
  for (int row = 0; row < pattern.height; ++row) {
    if (!AdvancesSteadily(&corners[row * pattern.width], pattern.width, 1)) return false;
  }
  for (int column = 0; column < pattern.width; ++column) {
    if (!AdvancesSteadily(&corners[column], pattern.height, pattern.width)) return false;
  }
  return true;
}

void TransposeCorners(std::vector<cv::Point2f>& corners, int rows) {
  const std::vector<cv::Point2f> before = corners;
  const size_t columns = before.size() / rows;
  // With 9 rows of 6, entry 7, in row 1 and column 1, moves to 1 * 9 + 1 = 10. Reading from a copy
  // keeps entries from being overwritten before they have moved. `rows` must divide the count.
  for (size_t i = 0; i < before.size(); ++i) corners[i % columns * rows + i / columns] = before[i];
}

// The count must be a multiple of `row_length`, or the iterator steps past the end without meeting
// it.
void MirrorRows(std::vector<cv::Point2f>& corners, int row_length) {
  for (auto row = corners.begin(); row != corners.end(); row += row_length) {
    std::reverse(row, row + row_length);
  }
}

// Positive when rows run to the right and the next row lies below, as y grows downwards: (80,0)
// and (0,50) give 4000, and (-80,0) gives -4000. Needs at least two rows.
double Handedness(const std::vector<cv::Point2f>& corners, int row_length) {
  return (corners[row_length - 1] - corners[0]).cross(corners[row_length] - corners[0]);
}

}  // namespace qm::chessboard
