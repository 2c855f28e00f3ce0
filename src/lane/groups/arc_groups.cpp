/*
 * Turns fitted arcs into point groups, joins markings along them and merges them with the plain
 * ground groups. `QmCalArcPoint` samples the arcs into `ptWorld` and `ptArcImg` and keeps the
 * fitted pixels in `ptArc`. `QmConnectCirlularArcGroup` then hands arcs to matching groups and
 * empties those it has handed over, so `QmAddRemainderCirlularArcGroup` must follow it to add the
 * rest. `QmDeleteRepetitiveGroup` comes last, as it needs the arc groups in the table. The two
 * joining functions work on the image markings alone.
 */
#include "src/lane/groups/arc_groups.h"

#include <algorithm>
#include <bitset>
#include <cmath>

#include "src/common/numeric_cast.h"

namespace qm::lane {
namespace {

using ClaimedSlots = std::bitset<kSlotCount>;

// The first point is taken for the nearest, so the points must be sorted near first. With the
// horizon at row 200, a piece starting at row 219 is refused, one at 240 is held to a tolerance of
// 5, and one at 260 to 14.
template <size_t Terms>
bool qmJudgeCirluarReasonable(const Polynomial<Terms>& curve, const PointList& points,
                              int horizon_row) {
  // Towards the horizon the lines crowd together.
  constexpr int kTooFarWithinPx = 19;
  constexpr int kFarWithinPx = 49;
  if (points.empty()) return false;
  const int below_horizon = points.front().y - horizon_row;
  if (below_horizon <= kTooFarWithinPx) return false;
  return ShareNear(curve, points, below_horizon > kFarWithinPx ? 14 : 5) > kMostPointsShare;
}

// `claimed` is shared by the arcs of one call, so a slot goes to the first arc that it fits. If
// slots 1, 3 and 4 fit, slot 1 receives all their points and the other two are emptied.
template <size_t Terms, typename Points>
void ClaimSlots(const Points& arc_points, int horizon_row, ClaimedSlots& claimed,
                LanePointArray& markings) {
  if (arc_points.empty()) return;
  const Polynomial<Terms> curve = QmCalculateCurveParameter<Terms>(arc_points);
  PointList* joined = nullptr;
  for (int i = 0; i < kSlotCount; ++i) {
    PointList& points = markings[i].points;
    if (claimed[i] || !qmJudgeCirluarReasonable(curve, points, horizon_row)) continue;
    claimed[i] = true;
    if (joined == nullptr) {
      joined = &points;
    } else {
      joined->Append(points);
      points.clear();
    }
  }
  // Appending breaks the near-first order that `qmJudgeCirluarReasonable` relies on.
  if (joined != nullptr) qmQuickSortByY(*joined);
}

// The point (mm) `length_m` along an arc from where it passes the camera.
_QM_POINT PointOnArc(Arc arc, double length_m) {
  // Below this the radius would grow without bound, up to a division by zero. At the threshold the
  // bend moves a point 115 m away by less than 1 mm, so a straight line serves.
  constexpr double kStraightBelow = 1e-7;
  double x = arc.offset_m;
  double y = length_m;
  if (std::abs(arc.curvature) >= kStraightBelow) {
    // The curvature belongs to the circle through the camera, and the line runs concentric to it,
    // `offset_m` nearer the centre. With curvature 0.002 and offset 2 the radius is 498 m, and 50
    // m along the arc lies at x = 4.51 m, y = 49.92 m.
    const double radius = 1 / arc.curvature - arc.offset_m;  // Negative in a left bend.
    x += radius * (1 - std::cos(length_m / radius));
    y = radius * std::sin(length_m / radius);
  }
  return {SaturateCast(x * kMmPerM), SaturateCast(y * kMmPerM)};
}

void SampleArc(const RoadGeometry& geometry, Arc arc, PointGroup& group) {
  // Samples run from 0 to 115 m.
  constexpr int kSamples = 24;
  constexpr double kStepM = 5;
  for (int i = 0; i < kSamples; ++i) {
    const _QM_POINT world = PointOnArc(arc, i * kStepM);
    if (!IsOnRoadAhead(world)) continue;
    // A ground point is kept even when its pixel falls outside the image, so `ptWorld` and
    // `ptArcImg` can differ in length and must not be paired by index.
    group.ptWorld.Push(QmArcWPt2CarWdPt(geometry, world));
    const _QM_POINT pixel = WorkingPixelOf(geometry, world);
    if (pixel.x > 0 && pixel.x < kWorkingWidth && pixel.y > 0 && pixel.y < kWorkingHeight) {
      group.ptArcImg.Push(pixel);
    }
  }
}

// The ground between a piece's nearest point and its farthest one below the horizon.
GroundExtent SeenExtent(const RoadGeometry& geometry, const PointList& pixels) {
  constexpr int kFarthestMm = 100'000;
  GroundExtent extent;
  const auto include = [&](_QM_POINT pixel) {
    const std::optional<_QM_POINT> ground = DaxGetImgtoWorldPtFromVanishPoint(geometry, pixel);
    if (!ground) return false;
    // A pixel just below the horizon can project extremely far, so the ground point is clamped
    // before it widens the extent.
    extent.Include(_QM_POINT{std::clamp(ground->x, -kGroundHalfWidthMm, kGroundHalfWidthMm),
                             std::clamp(ground->y, 0, kFarthestMm)});
    return true;
  };
  include(pixels.front());
  // Walks back from the farthest pixel and stops at the first that meets the ground. Index 0 is
  // left out because it has been included already.
  for (int i = pixels.size() - 1; i > 0; --i) {
    if (include(pixels[i])) break;
  }
  return extent;
}

// The points come by value, so dropping the far ones leaves the caller's group whole.
double QmDistancePointFromnArcLine(const Polynomial<3>& arc, PointList points) {
  constexpr int kComparedUpToMm = 30'000;
  points.RemoveIf([](_QM_POINT point) { return point.y > kComparedUpToMm; });
  return MeanDistance(arc, points);
}

// The arc reaches beyond every projected point, so it replaces them all.
void qmConnectCircularGroup(const PointGroup& arc, PointGroup& group) {
  group.ptWorld = arc.ptWorld;
  qmQuickSortByY(group.ptWorld);
  // The group's own pixels stay in front, and `QmDeleteRepetitiveGroup` compares that first pixel.
  group.ptImg.Append(arc.ptArc);
  group.extent.Include(arc.extent);
  group.cShape = Shape::kArc;
}

void qmConnectCircular2NullGroup(const PointGroup& arc, int index, GroupTable& groups) {
  StartGroup(index - GroupTable::kFirstGenerated, arc.nCurb, groups.groups[index]);
  qmConnectCircularGroup(arc, groups.groups[index]);
}

bool StartTogether(const PointList& a, const PointList& b) {
  return !a.empty() && !b.empty() && a.front().x == b.front().x && a.front().y == b.front().y;
}

}  // namespace

void QmConnectOptimizationPt(const GroupTable& last_arcs, int horizon_row,
                             LanePointArray& markings) {
  ClaimedSlots claimed;
  for (const PointGroup& arc : last_arcs) ClaimSlots<3>(arc.ptArc, horizon_row, claimed, markings);
}

// Fits five terms, a quartic, where `QmConnectOptimizationPt` makes do with a quadratic, because
// these points follow the arc far beyond the fitted markings.
void QmArcConnectOptimizationPt(const GroupTable& arcs, int horizon_row, LanePointArray& markings) {
  ClaimedSlots claimed;
  for (const PointGroup& arc : arcs) ClaimSlots<5>(arc.ptArcImg, horizon_row, claimed, markings);
}

// One index k links the fit, the selected slot and the group, so `selected` must still be the
// selection that was fitted, and `nGroupCount` must not exceed its size.
void QmCalArcPoint(const RoadGeometry& geometry, const SelectedSlots& selected, GroupTable& arcs) {
  for (int i = 0; i < arcs.nGroupCount; ++i) {
    const std::optional<Arc> arc = FittedArc(geometry, i);
    if (!arc) continue;
    PointGroup& group = arcs.groups[i];
    StartGroup(i, selected[i].curb, group);
    SampleArc(geometry, *arc, group);
    group.extent = SeenExtent(geometry, selected[i].points);
    group.ptArc = selected[i].points;
    // Without ground points there is no curve to match groups against, so the arc is dropped.
    if (group.ptWorld.empty()) QmInitGroup(group);
  }
}

void QmConnectCirlularArcGroup(GroupTable& arcs, GroupTable& groups) {
  constexpr double kOnArcWithinMm = 300;
  for (PointGroup& arc : arcs) {
    if (!arc.in_use()) continue;
    const Polynomial<3> curve = QmCalculateCurveParameter<3>(arc.ptWorld);
    PointGroup* nearest = nullptr;
    // Starting at the limit makes one comparison do for both limit and minimum: of 250, 120 and
    // 310 mm the second wins, and exactly 300 mm is too far.
    double nearest_mm = kOnArcWithinMm;
    for (PointGroup& group : groups.generated()) {
      if (!group.in_use() || group.nCurb != arc.nCurb) continue;
      const double distance_mm = QmDistancePointFromnArcLine(curve, group.ptWorld);
      if (distance_mm < nearest_mm) {
        nearest = &group;
        nearest_mm = distance_mm;
      }
    }
    if (nearest == nullptr) continue;
    qmConnectCircularGroup(arc, *nearest);
    // Emptying the arc marks it as taken.
    QmInitGroup(arc);
  }
}

void QmAddRemainderCirlularArcGroup(const GroupTable& arcs, GroupTable& groups) {
  for (const PointGroup& arc : arcs) {
    // This check must precede the search: without a free place among the generated groups, `index`
    // ends at `nGroupCount`, which is inside the table only while it is not full.
    if (groups.full()) return;
    if (!arc.in_use()) continue;
    int index = GroupTable::kFirstGenerated;
    while (index < groups.nGroupCount && groups.groups[index].in_use()) ++index;
    qmConnectCircular2NullGroup(arc, index, groups);
    ++groups.nGroupCount;
  }
}

void QmDeleteRepetitiveGroup(GroupTable& groups) {
  for (const PointGroup& arc : groups) {
    if (!arc.is_arc()) continue;
    for (PointGroup& plain : groups) {
      // A plain group made from the arc's own marking starts at the very same pixel, so exact
      // equality is enough. Empty lists never match.
      if (!plain.is_arc() && StartTogether(arc.ptImg, plain.ptImg)) QmInitGroup(plain);
    }
  }
}

}  // namespace qm::lane
