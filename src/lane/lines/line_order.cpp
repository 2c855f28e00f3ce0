/*
 * Works out which line belongs in which slot once the vehicle has crossed one, and moves the lines
 * there. QmReCheckSortLaneOrder comes first: it keeps the crossing state in the road and says
 * whether reordering may run in this frame. qmDaxChangeLaneOrder then builds a table giving each
 * slot its source slot, by a rule that depends on how many lines are present, and tests it against
 * the image. A missing or refused table leaves the lines as they are.
 */
#include "src/lane/lines/line_order.h"

#include <algorithm>
#include <cmath>

#include "src/common/numeric_cast.h"

namespace qm::lane {
namespace {

struct Place {
  int slot = 0;
  double c0 = 0;
};
using Places = BoundedList<Place, kLaneSlots>;

// For each slot, the slot that its line comes from.
constexpr int kEmpty = -1;
using Order = std::array<int, kLaneSlots>;

// Lines that lie left to right as in `places`, the first `left_count` of them left of the vehicle.
// Those that find no slot are dropped.
Order AroundVehicle(const Places& places, int left_count) {
  // The first line right of the vehicle lands in the main right slot and the rest follow from
  // there. With three lines, two of them left, i = 0, 1, 2 gives slots 0, 1, 2. With four lines
  // all left, the slots are -2, -1, 0, 1, so the first two are dropped.
  Order order{kEmpty, kEmpty, kEmpty, kEmpty};
  for (int i = 0; i < places.size(); ++i) {
    const int slot = kMainRight - left_count + i;
    if (slot >= 0 && slot < kLaneSlots) order[slot] = places[i].slot;
  }
  return order;
}

// Takes its own copy, as sorting changes it. Offsets -5300, -1800 and 1700 give a left count of 2;
// a line at exactly 0 counts as right.
Order SortedOrder(Places places) {
  std::partial_sort(places.begin(), places.end(), places.end(),
                    [](Place a, Place b) { return a.c0 < b.c0; });
  return AroundVehicle(places, places.CountIf([](Place place) { return place.c0 < 0; }));
}

// Lines at -1700 and 1800 are 3500 mm apart on opposite sides and become the main pair. Lines at
// 200 and 3700 share a side, so their product is positive and the slots stay as they are.
std::optional<Order> OrderOfTwo(const Places& places) {
  constexpr double kNoLaneFromMm = 4'500;
  const double a = places[0].c0;
  const double b = places[1].c0;
  if (std::abs(a - b) >= kNoLaneFromMm || a * b > 0) return std::nullopt;
  return Order{kEmpty, places[a < b ? 0 : 1].slot, places[a < b ? 1 : 0].slot, kEmpty};
}

// The two gaps are taken in slot order, before any sorting. Gaps of 3500 and 5600 mm differ by
// 2100, too uneven for two neighbouring lanes, so nothing is reordered.
std::optional<Order> OrderOfThree(const Places& places) {
  constexpr double kUnevenFromMm = 2'000;
  const double first_lane = std::abs(places[1].c0 - places[0].c0);
  const double second_lane = std::abs(places[2].c0 - places[1].c0);
  if (std::abs(first_lane - second_lane) >= kUnevenFromMm) return std::nullopt;
  if (std::max({places[0].c0, places[1].c0, places[2].c0}) == 0) return std::nullopt;
  return SortedOrder(places);
}

// With all four present, an index into `places` is also the slot number. Main lines on opposite
// sides already fit and need no new order. If both are right of the vehicle and the outer left is
// still left of it, the count of 1 shifts each line one slot to the right and drops the outer
// right one.
std::optional<Order> OrderOfFour(const Places& places) {
  if (places[kMainLeft].c0 * places[kMainRight].c0 <= 0) return std::nullopt;
  if (places[kMainLeft].c0 > 0) return AroundVehicle(places, places[kOuterLeft].c0 < 0 ? 1 : 0);
  return AroundVehicle(places, places[kOuterRight].c0 > 0 ? 3 : 4);
}

std::optional<Order> NewOrder(const RoadState& road) {
  Places places;
  for (int slot = 0; slot < kLaneSlots; ++slot) {
    if (road.line[slot].present()) places.Push({slot, road.line[slot].filtered_c0()});
  }
  switch (places.size()) {
    case 2:
      return OrderOfTwo(places);
    case 3:
      return OrderOfThree(places);
    case 4:
      return OrderOfFour(places);
    // A single line goes to the main slot of its side, even if it was an outer line before.
    default:
      return SortedOrder(places);
  }
}

// A lone main line must lie more than 1.5 mm out on its own side. A pair must straddle the
// vanishing point's column at the bottom of the view. An order without main lines fails. The
// indices refer to the lines before they are moved.
bool QmCheckOrderValid(const Frame& frame, const RoadGeometry& geometry, const RoadState& road,
                       const Order& order) {
  constexpr double kOffAxisBeyondMm = 1.5;
  const int left = order[kMainLeft];
  const int right = order[kMainRight];
  if (left == kEmpty) return right != kEmpty && road.line[right].c0() > kOffAxisBeyondMm;
  if (right == kEmpty) return road.line[left].c0() < -kOffAxisBeyondMm;

  const int ahead = frame.settings.ptVanishing.x;
  return LinePixel(frame, geometry, road, road.line[left], 0).x < ahead &&
         ahead < LinePixel(frame, geometry, road, road.line[right], 0).x;
}

}  // namespace

// A crossing is reported at once, so the lines swap in that same call. If the right line reaches
// -50 mm, the state becomes kRightCrossed and the line moves to the left slot; at -80 the next
// call returns false, and at -320 reordering resumes.
bool QmReCheckSortLaneOrder(RoadState& road) {
  constexpr double kStillCrossingWithinMm = 300;
  const LaneLine& left = road.left();
  const LaneLine& right = road.right();
  OrderState& state = road.cOrderState;
  if (!left.present() && !right.present()) return false;

  if (state == OrderState::kRightCrossed) {  // The line that was crossed is now the left one.
    if (road.has_pair() && std::abs(left.c0()) < kStillCrossingWithinMm) return false;
    if (right.present()) state = OrderState::kNone;
    return true;
  }
  if (state == OrderState::kLeftCrossed) {
    if (!left.present()) return true;
    if (right.present() && std::abs(right.c0()) < kStillCrossingWithinMm) return false;
    state = OrderState::kNone;
  } else if (left.present() && left.c0() > 0) {
    state = OrderState::kLeftCrossed;
    return true;
  }
  // Also reached when a left crossing has just ended, so a right crossing can begin in the same
  // call.
  if (right.present() && right.c0() < 0) state = OrderState::kRightCrossed;
  return true;
}

void qmDaxChangeLaneOrder(const Frame& frame, const RoadGeometry& geometry, RoadState& road) {
  const std::optional<Order> order = NewOrder(road);
  if (!order || !QmCheckOrderValid(frame, geometry, road, *order)) return;

  // Slots are overwritten in turn, so the sources must come from a copy: when lines shift right,
  // the main left slot is filled before its old line is read for the main right.
  const LaneLines before = road.line;
  for (const LaneSlot slot : {kOuterLeft, kMainLeft, kMainRight, kOuterRight}) {
    if ((*order)[slot] == kEmpty) {
      // Otherwise a line that moved elsewhere would stay in its old slot as well.
      SecondInitLane(road.line[slot]);
    } else {
      PlaceLine(before[(*order)[slot]], slot, road);
    }
  }
}

_QM_POINT LinePixel(const Frame& frame, const RoadGeometry& geometry, const RoadState& road,
                    const LaneLine& line, double beyond_mm) {
  const double y = frame.settings.m_nFront + frame.bottom_row_m * kMmPerM + beyond_mm;
  // Only the offset is the line's own, so lines drawn this way run parallel and keep their order
  // from left to right.
  const Polynomial<3> curve{line.filtered_c0(), FilteredCurve(road.kfRoad)[1], road.fRoadC2};
  // The curve holds the vehicle's heading, and so does the fitted camera: it must count only once.
  const _QM_POINT car{SaturateCast(XAt(curve, y)), SaturateCast(y)};
  return WorkingPixelOf(geometry, QmArcCarWdPt2WdPt(geometry, car));
}

}  // namespace qm::lane
