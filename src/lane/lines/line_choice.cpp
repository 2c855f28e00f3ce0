#include "src/lane/lines/line_choice.h"

#include <algorithm>
#include <cmath>

namespace qm::lane {
namespace {

using Candidates = BoundedList<PointGroup*, GroupTable::kCapacity>;

// How far a line can move sideways between two updates.
constexpr double kLargestJumpMm = 600;
constexpr int kShortestMainLineMm = 3'000;
constexpr int kFewestPoints = 5;

// The free groups of the line's kind that `accept` takes: the arcs, or failing those any.
template <typename Predicate>
Candidates FindCandidates(const LaneLine& line, Predicate accept, GroupTable& groups) {
  Candidates candidates;
  for (const bool arcs_only : {true, false}) {
    for (PointGroup& group : groups) {
      const bool in_pass = arcs_only ? group.is_arc() : group.ptWorld.size() >= kFewestPoints;
      const bool same_kind = !line.present() || group.nCurb == line.nCurb;
      if (group.is_free() && in_pass && same_kind && accept(group)) candidates.Push(&group);
    }
    if (!candidates.empty()) break;
  }
  return candidates;
}

double qmFindGroupDist(const LaneLine& line, const PointGroup& group) {
  const LaneCurve curve = FilteredCurve(line.kf);
  double sum = 0;
  for (const double y_mm : {0.0, 20'000.0, 50'000.0}) {
    sum += std::abs(XAt(curve, y_mm) - XAt(group.dCoef, y_mm));
  }
  return sum;
}

PointGroup* MostSeen(const Candidates& candidates) {
  return *std::max_element(candidates.begin(), candidates.end(),
                           [](auto* a, auto* b) { return a->ptImg.size() < b->ptImg.size(); });
}

// For a tracked marking: the group nearest to it, unless another is seen clearly better.
PointGroup* ChooseByDistance(const LaneLine& line, const Candidates& candidates) {
  constexpr double kClearlyMore = 1.2;
  PointGroup* const most_seen = MostSeen(candidates);
  PointGroup* const nearest = *std::min_element(
      candidates.begin(), candidates.end(),
      [&](auto* a, auto* b) { return qmFindGroupDist(line, *a) < qmFindGroupDist(line, *b); });
  return most_seen->ptImg.size() > kClearlyMore * nearest->ptImg.size() ? most_seen : nearest;
}

// Without one: the inner of the two best-seen groups, unless they are a lane apart or a curb
// bounds the road far out.
PointGroup* ChooseByPosition(Candidates candidates) {
  constexpr double kLaneApartAboveMm = 2'999;
  constexpr double kFarOutAboveMm = 4'500;

  PointGroup* const first = MostSeen(candidates);
  candidates.RemoveIf([=](const PointGroup* group) { return group == first; });
  PointGroup* const second = MostSeen(candidates);
  if (std::abs(first->c0() - second->c0()) > kLaneApartAboveMm) return first;
  if (std::max(std::abs(first->c0()), std::abs(second->c0())) > kFarOutAboveMm) {
    if (first->nCurb) return first;
    if (second->nCurb) return second;
  }
  const bool second_is_inner =
      first->c0() > 0 ? second->c0() < first->c0() : second->c0() > first->c0();
  return second_is_inner ? second : first;
}

PointGroup* qmDaxChooseBestIdFromCannyArray(const LaneLine& line, const Candidates& candidates) {
  if (candidates.size() == 1) return candidates.front();
  return line.present() && !line.nCurb ? ChooseByDistance(line, candidates)
                                       : ChooseByPosition(candidates);
}

PointGroup* Assign(const RoadState& road, LaneSlot slot, const Candidates& candidates) {
  if (candidates.empty()) return nullptr;
  PointGroup* const winner = qmDaxChooseBestIdFromCannyArray(road.line[slot], candidates);
  winner->nLaneState = StateOf(slot);
  return winner;
}

bool QmBaseJudgeLane(const PointGroup& group, const LaneLine& line, Side side) {
  constexpr int kNewLineStartsWithinMm = 18'000;
  constexpr double kNewLineWithinMm = 3'500;
  constexpr double kInwardReachMm = 1'000;

  if (group.extent.length() < kShortestMainLineMm) return false;
  const double outward = side.sign * group.c0();
  if (!line.present()) {
    return group.extent.nMinY <= kNewLineStartsWithinMm && outward >= 0 &&
           outward <= kNewLineWithinMm;
  }
  return outward >= side.sign * line.filtered_c0() - kInwardReachMm &&
         std::abs(line.c0() - group.c0()) <= kLargestJumpMm;
}

// Distances from the vehicle's axis, outwards.
struct Window {
  double from_mm;
  double to_mm;
};

constexpr double kWidestLaneMm = 4'500;

Window OuterLineWindow(const RoadState& road, Side side, double main_mm) {
  constexpr double kNarrowestLaneMm = 1'500;
  if (const LaneLine& outer = road.line[side.outer]; outer.present()) {
    return {side.sign * outer.c0() - kLargestJumpMm, side.sign * outer.c0() + kLargestJumpMm};
  }
  if (road.nPairFrames == 0) return {main_mm + kNarrowestLaneMm, main_mm + kWidestLaneMm};
  return {main_mm + 0.5 * road.nLaneWidth, main_mm + 1.5 * road.nLaneWidth};
}

bool QmBaseJudgeLanePlus(const PointGroup& group, Side side, Window window) {
  constexpr int kShortestOuterLineMm = 5'000;
  const double outward = side.sign * group.c0();
  return group.extent.length() >= kShortestOuterLineMm &&
         outward >= std::max(window.from_mm, 0.0) && outward <= window.to_mm;
}

// The one arc that lies between the main lines; null when there is none or several.
PointGroup* FindDivider(const RoadState& road, GroupTable& groups) {
  Candidates between;
  for (PointGroup& group : groups) {
    if (group.is_free() && group.is_arc() && group.ptImg.size() >= kFewestPoints &&
        group.extent.length() >= kShortestMainLineMm && group.c0() > road.left().c0() &&
        group.c0() < road.right().c0()) {
      between.Push(&group);
    }
  }
  return between.size() == 1 ? between.front() : nullptr;
}

// True when the divider stands clear of the line beside it and leaves a lane on its other side.
bool SplitsLane(const RoadState& road, const PointGroup& divider, const LaneLine& beside) {
  constexpr double kLaneAboveMm = 2'300;
  const double gap_mm = std::abs(divider.c0() - beside.c0());
  const int points = divider.ptImg.size();
  const bool convincing = points > 20 || (points > 10 && beside.nCurb && !divider.nCurb);
  return gap_mm > (convincing ? 200 : 500) && road.pair_width_mm() - gap_mm > kLaneAboveMm;
}

}  // namespace

PointGroup* QmFindMainLane(const RoadState& road, Side side, GroupTable& groups) {
  constexpr double kCloseWithinMm = 300;

  const LaneLine& line = road.line[side.main];
  Candidates candidates = FindCandidates(
      line, [&](const PointGroup& group) { return QmBaseJudgeLane(group, line, side); }, groups);
  const auto is_loose = [&](const PointGroup* group) {
    return std::abs(line.c0() - group->c0()) >= kCloseWithinMm;
  };
  if (line.present() && candidates.CountIf(is_loose) < candidates.size()) {
    candidates.RemoveIf(is_loose);
  }
  return Assign(road, side.main, candidates);
}

void QmSplitLane(const Frame& frame, RoadState& road, GroupTable& groups, ChosenGroups& chosen) {
  // Ten analysed frames at the tuned pace, 1.2 s: the marking of a turning lane runs on for
  // seconds, while a seam, a shadow's edge or a tar line lies inside the lane for a few frames. A
  // small allowance for sums of measured steps.
  constexpr double kSplitAfterS = 10 * static_cast<double>(kTrackingStepS) - 1e-6;
  // The marking must go on dividing the lane: unseen for longer than a young line is kept, it is
  // a new one when it comes again.
  constexpr int64_t kDividerKeptMs = StepsMs(3);

  PointGroup* const divider = road.has_pair() ? FindDivider(road, groups) : nullptr;
  if (divider == nullptr) {
    if (frame.Outwaited(road.split_seen_ms, kDividerKeptMs)) road.split_s = 0;
    return;
  }
  const Side side = 2 * divider->c0() < road.left().c0() + road.right().c0() ? kLeft : kRight;
  const bool splits = SplitsLane(road, *divider, road.line[side.main]);
  road.split_s = splits ? road.split_s + frame.step_s : 0;
  if (splits) road.split_seen_ms = frame.time_ms;
  if (road.split_s < kSplitAfterS) return;

  road.split_s = 0;
  PlaceLine(road.line[side.main], side.outer, road);
  if (chosen[side.main] != nullptr) chosen[side.main]->nLaneState = LaneState::kNone;
  chosen[side.main] = divider;
  divider->nLaneState = StateOf(side.main);
  divider->cReset = true;
}

PointGroup* FindOuterLane(const RoadState& road, Side side, const ChosenGroups& chosen,
                          GroupTable& groups) {
  constexpr double kCurbClearanceMm = 50;

  const LaneLine& main = road.line[side.main];
  if (!main.present()) return nullptr;
  const double main_mm =
      side.sign * (chosen[side.main] != nullptr ? chosen[side.main]->c0() : main.c0());

  const auto find = [&](Window window, bool curbs_only) {
    const auto accept = [&](const PointGroup& group) {
      return (group.nCurb || !curbs_only) && QmBaseJudgeLanePlus(group, side, window);
    };
    return Assign(road, side.outer, FindCandidates(road.line[side.outer], accept, groups));
  };
  if (PointGroup* const group = find(OuterLineWindow(road, side, main_mm), false)) return group;
  return find({main_mm + kCurbClearanceMm, main_mm + kWidestLaneMm}, true);
}

}  // namespace qm::lane
