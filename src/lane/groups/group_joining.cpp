/*
 * Merges the point groups that are pieces of one line on the ground, in two passes over the
 * generated groups. The first gathers what lies along each tracked line; the second compares the
 * groups pairwise by their ends, by the start of an arc or by a common parabola. Both merge
 * through one routine, which adds the points to the kept group and resets the other in place, so
 * the table is never reordered while it is walked.
 */
#include "src/lane/groups/group_joining.h"

#include <algorithm>
#include <cstdlib>

namespace qm::lane {
namespace {

// Groups of different kinds are left untouched. The pass along the tracked lines relies on this,
// as it does not compare nCurb itself.
void qmConnectPtGroup(PointGroup& kept, PointGroup& absorbed) {
  if (kept.nCurb != absorbed.nCurb) return;
  kept.ptWorld.Append(absorbed.ptWorld);
  kept.ptImg.Append(absorbed.ptImg);
  kept.extent.Include(absorbed.extent);
  // The absorbed points may lie nearer than those already held, so the order by y has to be
  // restored after appending.
  qmQuickSortByY(kept.ptWorld);
  if (absorbed.is_arc()) {
    kept.cShape = absorbed.cShape;
    kept.nArcRef = absorbed.nArcRef;
  }
  QmInitGroup(absorbed);
}

bool qmJudgeReasonableFromLane(const LaneLine& line, const PointGroup& group) {
  constexpr double kOnLineWithinMm = 300;
  const Polynomial<3> curve{line.dCoef[0], line.dCoef[1], line.dCoef[2]};
  return ShareNear(curve, group.ptWorld, kOnLineWithinMm) > kMostPointsShare;
}

void qmMerageGroupByLastLaneInfo(const RoadState& road, GroupTable& groups) {
  for (const LaneLine& line : road.line) {
    if (!line.present()) continue;
    PointGroup* first = nullptr;
    for (PointGroup& group : groups.generated()) {
      if (!qmJudgeReasonableFromLane(line, group)) continue;
      // The first group on the line collects the later ones.
      if (first == nullptr) {
        first = &group;
      } else {
        qmConnectPtGroup(*first, group);
      }
    }
  }
}

// True when one parabola describes both pieces. One that turns round within them has to fit
// closely, since it may merely be swinging from one line to the next.
bool qmJudgeReasonable(const PointList& a, const PointList& b) {
  constexpr double kOnCurveWithinMm = 150;
  constexpr double kCloseShareOfEach = 0.85;
  constexpr double kCloseShareOfAll = 0.9;
  constexpr int kLongAbovePoints = 8;
  constexpr double kAheadBeyondMm = 250;

  BoundedList<_QM_POINT, 2 * PointList::kCapacity> both;
  both.Append(a);
  both.Append(b);
  GroundExtent extent;
  for (const _QM_POINT point : both) extent.Include(point);

  const Polynomial<3> curve = QmCalculateCurveParameter<3>(both);
  const double near_a = CountNear(curve, a, kOnCurveWithinMm);
  const double near_b = CountNear(curve, b, kOnCurveWithinMm);
  const double lesser_share = std::min(near_a / a.size(), near_b / b.size());
  // The slope c1 + 2 * c2 * y is zero here: c1 = -2 and c2 = 0.001 give y = 1000. If c2 is 0 the
  // quotient is infinite or not a number, and turns_within comes out false.
  const double vertex_y = -curve[1] / (2 * curve[2]);
  const bool turns_within = vertex_y >= extent.nMinY && vertex_y <= extent.nMaxY;
  if (lesser_share > kMostPointsShare && !turns_within) return true;

  const bool both_long = std::min(a.size(), b.size()) > kLongAbovePoints;
  // For two long pieces the share of all points may stand in: 7 of 9 and 39 of 40 near fail the
  // first test with 0.78, but pass with 46 / 49 = 0.94.
  const bool close = lesser_share > kCloseShareOfEach ||
                     (both_long && (near_a + near_b) / both.size() > kCloseShareOfAll);
  return close && extent.nMaxY > kAheadBeyondMm && vertex_y > kAheadBeyondMm;
}

bool StartsAtArc(const PointGroup& plain, const PointGroup& arc) {
  constexpr int kWithinMm = 500;
  return arc.is_arc() && std::abs(qmGetLaneMinPoint(plain.ptWorld).x - arc.nArcRef[0]) < kWithinMm;
}

bool BelongTogether(const PointGroup& a, const PointGroup& b) {
  constexpr int kOverlapBeyondMm = 1000;
  constexpr int kInLineWithinMm = 250;
  constexpr int kApartFromMm = 750;

  const _QM_POINT a_near = qmGetLaneMinPoint(a.ptWorld);
  const _QM_POINT a_far = qmGetLaneMaxPoint(a.ptWorld);
  const _QM_POINT b_near = qmGetLaneMinPoint(b.ptWorld);
  const _QM_POINT b_far = qmGetLaneMaxPoint(b.ptWorld);
  // Pieces may overlap by up to 1 m and still follow each other: a ending at 9000 and b starting
  // at 8500 overlap by 500.
  const bool b_ahead = a_far.y - b_near.y <= kOverlapBeyondMm;
  const bool a_ahead = b_far.y - a_near.y <= kOverlapBeyondMm;
  if (!a_ahead && !b_ahead) {
    return StartsAtArc(a, b) || StartsAtArc(b, a) || qmJudgeReasonable(a.ptWorld, b.ptWorld);
  }

  const int step_mm = std::abs(b_ahead ? a_far.x - b_near.x : a_near.x - b_far.x);
  if (step_mm >= kApartFromMm) return false;
  return step_mm < kInLineWithinMm || a.is_arc() || b.is_arc() ||
         qmJudgeReasonable(a.ptWorld, b.ptWorld);
}

}  // namespace

void qmConnectBestGroup(const RoadState& road, GroupTable& groups) {
  constexpr int kFewestPointsToGrow = 6;

  qmMerageGroupByLastLaneInfo(road, groups);
  for (PointGroup& a : groups.generated()) {
    if (a.ptWorld.size() < kFewestPointsToGrow) continue;
    // The scan goes on with the grown group, so later candidates are compared with its new ends.
    for (PointGroup& b : groups.generated()) {
      if (&a == &b || !b.in_use() || a.nCurb != b.nCurb || (a.is_arc() && b.is_arc())) continue;
      if (BelongTogether(a, b)) qmConnectPtGroup(a, b);
    }
  }
}

}  // namespace qm::lane
