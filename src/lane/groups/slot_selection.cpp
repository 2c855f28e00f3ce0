/*
 * Chooses the point slots on which the frame's road fit is built. Each slot is first marked with
 * the tracked line it lies on, judged against image curves of lines that are old enough, and both
 * ways of selecting then depend on these marks. If both main lines have a marking with enough
 * points, the longest slot on each main line is taken, for markings and curbs alike. Otherwise the
 * slots are judged one by one by point count, slope and span.
 */
#include "src/lane/groups/slot_selection.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

namespace qm::lane {
namespace {

constexpr int kImageCentre = kWorkingWidth / 2;

// Shifted by one so that a mark of 0 can mean that the slot lies on no line.
constexpr int MarkOf(int line_slot) { return line_slot + 1; }

// The image curves of the well-established lines, as of the previous frame.
using LineCurves = std::array<std::optional<Polynomial<5>>, kLaneSlots>;

// An entry stays empty when its line is absent, of the other kind, too young or short of image
// points; such a line cannot mark a slot.
LineCurves ImageCurves(const RoadState& road, bool curbs) {
  constexpr int kLeastAge = 8;
  constexpr int kFewestPoints = 15;
  LineCurves curves;
  for (int slot = 0; slot < kLaneSlots; ++slot) {
    const LaneLine& line = road.line[slot];
    if (line.present() && line.nCurb == curbs && line.nAge >= kLeastAge &&
        line.ptImg.size() >= kFewestPoints) {
      curves[slot] = QmCalculateCurveParameter<5>(line.ptImg);
    }
  }
  return curves;
}

void qmJudgePoint2Line(const LineCurves& curves, int fewest_points, LanePointArray& slots) {
  constexpr double kOnLineWithinPx = 15;
  constexpr double kShareToExceed = 0.55;
  for (PointSlot& slot : slots) {
    // Reset before the length check, so that a slot too short to judge does not keep an old mark.
    slot.mark = 0;
    if (slot.points.size() < fewest_points) continue;
    // Starting at the threshold makes one comparison serve both purposes: a share has to exceed
    // 0.55 and the best so far. Shares of 0.60, 0.70 and 0.70 give mark 2, as a tie stays with the
    // earlier line.
    double best_share = kShareToExceed;
    for (int line = 0; line < kLaneSlots; ++line) {
      const double share =
          curves[line] ? ShareNear(*curves[line], slot.points, kOnLineWithinPx) : 0;
      if (share > best_share) {
        best_share = share;
        slot.mark = MarkOf(line);
      }
    }
  }
}

void QmCheckMasterRoadLaneFlag(const Frame& frame, const RoadState& road, PlanePoints& points) {
  const int fewest_points = frame.main_lane ? 10 : 5;
  qmJudgePoint2Line(ImageCurves(road, false), fewest_points, points.g_VanishPointArray);
  qmJudgePoint2Line(ImageCurves(road, true), fewest_points, points.g_VanishPointArrayCurb);
}

// The longest piece on a line.
std::optional<int> QmGetOptGroupId(const LanePointArray& slots, LaneSlot line) {
  std::optional<int> best;
  for (int i = 0; i < kSlotCount; ++i) {
    if (slots[i].mark != MarkOf(line)) continue;
    if (!best || SquaredSpan(slots[i].points) > SquaredSpan(slots[*best].points)) best = i;
  }
  return best;
}

// The points that the shorter main line's marking has to spare; 0 unless both are clearly there.
int QmGetMainLaneThreshold(const LanePointArray& markings) {
  constexpr int kFewestPoints = 11;
  const std::optional<int> left = QmGetOptGroupId(markings, kMainLeft);
  const std::optional<int> right = QmGetOptGroupId(markings, kMainRight);
  if (!left || !right) return 0;
  const int count = std::min(markings[*left].points.size(), markings[*right].points.size());
  // Counts of 14 and 25 give 13, while 10 and 25 give 0. The caller only asks whether the result
  // is above 0.
  return count >= kFewestPoints ? count - 1 : 0;
}

// How many points a piece needs that lies on no tracked line. With two long pieces on either side
// of the image there is no need for short ones.
int QmPointDistribution(const RoadState& road, const LanePointArray& slots) {
  constexpr int kLowLimit = 10;
  constexpr int kLongAbove = 40;
  constexpr int kFairAbove = 20;
  if (!road.has_pair()) return kLowLimit;

  struct Piece {
    int count = 0;
    int column = 0;
  };
  std::array<Piece, 3> longest;
  for (const PointSlot& slot : slots) {
    if (slot.points.empty()) continue;
    Piece piece{slot.points.size(), slot.points.front().x};
    for (Piece& place : longest) {
      // A longer piece takes the place and the displaced one moves on to the next, which keeps the
      // three sorted: counts of 12, 50 and 30 end as 50, 30, 12.
      if (piece.count > place.count) std::swap(piece, place);
    }
  }
  const auto& [first, second, third] = longest;
  // The product is positive only if both pieces start strictly on the same side of the centre.
  const bool same_side = (first.column - kImageCentre) * (second.column - kImageCentre) > 0;
  if (second.count <= kLongAbove || same_side) return kLowLimit;
  const bool between = (third.column - first.column) * (third.column - second.column) < 0;
  // With long pieces of 60 and 45 points on either side, a third of 15 that starts between them
  // sets the limit to 15. If it starts outside them it would need more than 20 points, and the
  // limit becomes 45.
  return third.count > (between ? kLowLimit : kFairAbove) ? third.count : second.count;
}

bool LooksLikeLaneLine(const PointSlot& slot, int count_limit, const Frame& frame) {
  constexpr int kNearFromRow = 200;
  constexpr double kFlattestSlope = 3.7;
  constexpr int kShortestSpanPx = 30;

  const PointList& points = slot.points;
  // A piece that starts at row 200 or below in the image gets by with 10 points; one that starts
  // higher up needs 15.
  if (points.empty() || points.size() < (points.front().y >= kNearFromRow ? 10 : 15)) return false;
  const int width = std::abs(points.back().x - points.front().x);
  const int height = std::abs(points.back().y - points.front().y);
  // A piece 400 px wide and 100 px high is too flat, since 400 exceeds 370.
  if (width > kFlattestSlope * height) return false;
  // A marked slot has passed by now. An unmarked one also needs the count limit and a span of 30
  // px, and is refused altogether when main_lane is set.
  return slot.mark != 0 || (!frame.main_lane && points.size() >= count_limit &&
                            SquaredSpan(points) >= kShortestSpanPx * kShortestSpanPx);
}

// The columns between which the selected slots start.
struct StartColumns {
  // The start values are reversed so that the first slot replaces both. With nothing selected they
  // remain so, and both on_both_sides and SpanTheRoad give false.
  int leftmost = kWorkingWidth;
  int rightmost = 0;

  [[nodiscard]] bool on_both_sides() const {
    return leftmost <= kImageCentre && rightmost > kImageCentre;
  }
};

// Reads the first point of each slot, so no selected slot may be empty.
StartColumns QmAnalysisGroupDistributeBetweenImageSide(const SelectedSlots& selected) {
  StartColumns columns;
  for (const SelectedSlot& slot : selected) {
    columns.leftmost = std::min(columns.leftmost, slot.points.front().x);
    columns.rightmost = std::max(columns.rightmost, slot.points.front().x);
  }
  return columns;
}

void SelectMainLines(const Frame& frame, const PlanePoints& points, SelectedSlots& selected) {
  constexpr int kDenseBandPx = 29;
  // With the IMU on a straight road no dense row is used; otherwise it lies 29 px below the
  // vanishing point.
  const int dense_row =
      !frame.imu || frame.curved ? frame.settings.ptVanishing.y + kDenseBandPx : kNoDenseRow;
  for (const bool curb : {false, true}) {
    const LanePointArray& slots = points.of(curb);
    for (const LaneSlot line : {kMainLeft, kMainRight}) {
      if (const std::optional<int> i = QmGetOptGroupId(slots, line)) {
        selected.Push({ThinOut(slots[*i].points, dense_row), *i, curb});
      }
    }
  }
}

void SelectByLook(const Frame& frame, const RoadState& road, const PlanePoints& points,
                  SelectedSlots& selected) {
  for (const bool curb : {false, true}) {
    // Unknown curbs are called on only when the markings do not suffice.
    const bool marked_only =
        curb && QmAnalysisGroupDistributeBetweenImageSide(selected).on_both_sides();
    const LanePointArray& slots = points.of(curb);
    const int count_limit = QmPointDistribution(road, slots);
    for (int i = 0; i < kSlotCount; ++i) {
      // When the markings suffice, a marked curb is taken without the look test. It cannot be
      // empty, because a mark requires a minimum number of points.
      if (marked_only ? slots[i].mark != 0 : LooksLikeLaneLine(slots[i], count_limit, frame)) {
        selected.Push({ThinOut(slots[i].points), i, curb});
      }
    }
  }
}

}  // namespace

void SelectSlots(const Frame& frame, const RoadState& road, PlanePoints& points,
                 SelectedSlots& selected) {
  // Has to come first, since both ways of selecting read the marks it writes.
  QmCheckMasterRoadLaneFlag(frame, road, points);
  selected.clear();
  if (QmGetMainLaneThreshold(points.g_VanishPointArray) > 0) {
    SelectMainLines(frame, points, selected);
  } else {
    SelectByLook(frame, road, points, selected);
  }
}

bool SpanTheRoad(const SelectedSlots& selected) {
  constexpr int kFarApartPx = 100;
  const StartColumns columns = QmAnalysisGroupDistributeBetweenImageSide(selected);
  return columns.on_both_sides() || columns.rightmost - columns.leftmost > kFarApartPx;
}

}  // namespace qm::lane
