/*
 * Hands each tracked line the group that continues it in the current frame, then fits or resets
 * the whole table. A line's slot number is also the index of its reserved group, and the points
 * travel from the chosen group into the line and from there into the reserved group. Lines are
 * served in slot order, and a group linked to one line is no candidate for a later one.
 */
#include "src/lane/groups/line_continuation.h"

#include <cmath>

#include "src/lane/groups/group_fit.h"

namespace qm::lane {
namespace {

// The list is taken by value because the points from 50 m on are removed from it before the
// comparison.
bool QmJudgePointandLineReasonable(const LaneLine& line, PointList points) {
  constexpr int kComparedBelowMm = 50'000;
  constexpr double kOnLineWithinMm = 500;
  points.RemoveIf([](_QM_POINT point) { return point.y >= kComparedBelowMm; });
  return ShareNear(line.fCoefCopy, points, kOnLineWithinMm) > kMostPointsShare;
}

double QmDistancePointFromnLine(const LaneLine& line, const PointGroup& group) {
  return MeanDistance(line.fCoefCopy, group.ptWorld);
}

// Links the groups that lie on the line of `slot` and returns the nearest, if there is one.
PointGroup* LinkGroups(const LaneLine& line, int slot, GroupTable& groups) {
  struct Candidate {
    PointGroup* group = nullptr;
    double distance_mm = HUGE_VAL;
  };
  Candidate nearest;
  Candidate second;
  for (PointGroup& group : groups.generated()) {
    if (group.nLinkId != kNoGroup || !QmJudgePointandLineReasonable(line, group.ptWorld)) continue;
    // Every group on the line is linked, not just the one chosen in the end.
    group.nLinkId = slot;
    Candidate candidate{&group, QmDistancePointFromnLine(line, group)};
    // After the swap the candidate holds the former nearest, which then competes for second place:
    // distances 120, 200 and 80 end as 80 and 120.
    if (candidate.distance_mm < nearest.distance_mm) std::swap(candidate, nearest);
    if (candidate.distance_mm < second.distance_mm) second = candidate;
  }
  // A marking is preferred to the curb beside it.
  return second.group != nullptr && nearest.group->nCurb ? second.group : nearest.group;
}

void qmInsertLanePtToGroup(const Frame& frame, const LaneLine& line, int slot, PointGroup& group) {
  constexpr int64_t kFreshWithinMs = StepsMs(3);
  StartGroup(slot, line.nCurbOut, group);
  group.ptWorld = line.ptWorld;
  group.ptImg = line.ptImg;
  group.extent = line.extent;
  group.nType = line.nType;
  group.cShape = line.cShape;
  // A line outwaited by three steps starts again at age 0; otherwise the group inherits the line's
  // age.
  group.nLineAge = frame.Outwaited(line.seen_ms, kFreshWithinMs) ? 0 : line.nAge;
  group.kfCopy = line.kf;
}

void ContinueLine(const Frame& frame, int slot, LaneLine& line, GroupTable& groups) {
  // Cleared before the search, so that a line without a group in this frame does not keep the
  // points of an earlier one.
  line.ptWorld.clear();
  line.ptImg.clear();
  line.extent = {0, 0, 0, 0};
  PointGroup* const chosen = line.present() ? LinkGroups(line, slot, groups) : nullptr;
  if (chosen == nullptr) return;

  // The line has to take the sighting before the chosen group is reset, and the reserved group is
  // then filled from the line.
  TakeSighting(*chosen, line);
  QmInitGroup(*chosen);
  qmInsertLanePtToGroup(frame, line, slot, groups.groups[slot]);
}

}  // namespace

void qmSearchBestGropuToLane(const Frame& frame, bool arc_fitted, RoadState& road,
                             GroupTable& groups) {
  for (int slot = 0; slot < kLaneSlots; ++slot) ContinueLine(frame, slot, road.line[slot], groups);

  for (PointGroup& group : groups) {
    const int fewest_points = frame.imu && group.is_arc() ? 3 : 5;
    if (group.ptWorld.size() >= fewest_points) {
      QmLSFitGroup(frame, road, arc_fitted, group);
    } else {
      QmInitGroup(group);
    }
  }
}

}  // namespace qm::lane
