/*
 * Fills in the groups' attributes in a fixed order. Occlusion is settled for all groups first
 * because it compares them in pairs; each group then gets its crossing flag, distance, time to
 * collision and lane state in turn. The occlusion test therefore works with the fDistance that
 * stood before this pass.
 */
#include "src/forward/selection/attributes.h"

#include <cmath>

#include "src/forward/points/box_scale.h"
#include "src/forward/ranging/distance_filter.h"
#include "src/forward/ranging/relative_speed.h"
#include "src/forward/ranging/size_learning.h"
#include "src/forward/selection/lane_position.h"

namespace qm::forward {
namespace {

/// A car that looks this narrow is partly hidden by something that is not tracked.
bool IsSliverOfCar(const Frame& frame, const _AD_GROUP& group) {
  const Box& box = group.stRect;
  return group.nClass == kCar && box.height > 1.75f * box.width &&
         Bottom(box) < 0.9f * frame.Height();
}

bool Hides(const Frame& frame, const _AD_GROUP& front, const _AD_GROUP& back, float slack_m) {
  return Bottom(front.stRect) > Bottom(back.stRect) && frame.Matched(front) &&
         front.nDetHitNum > 2 && front.fDistance < back.fDistance + slack_m;
}

bool MovesSideways(const _AD_GROUP& group) {
  const float across = std::fabs(group.stKfX.x[1]);
  return across > 1 && across > 4 * std::fabs(group.stKfY.x[1]);
}

}  // namespace

bool _qmIntersect(const Box& a, const Box& b) {
  return a.x < Right(b) && b.x < Right(a) && a.y < Bottom(b) && b.y < Bottom(a);
}

void JudgeOcclusion(const Frame& frame, const __AD_DATA_BUS& bus) {
  const Span<_AD_GROUP> groups = bus.Groups();
  for (_AD_GROUP& group : groups) {
    // A sliver keeps its earlier flags and gains kOccluded; the others start from 0. This loop
    // must finish before the pairs are compared, or it would wipe flags set there.
    group.nFlags = IsSliverOfCar(frame, group) ? group.nFlags | kOccluded : 0;
  }
  for (int i = 0; i < groups.size(); ++i) {
    for (int j = i + 1; j < groups.size(); ++j) {
      _AD_GROUP &first = groups[i], &second = groups[j];
      if (first.nTrackType != second.nTrackType || !_qmIntersect(first.stRect, second.stRect)) {
        continue;
      }
      if (Hides(frame, second, first, 0)) first.nFlags |= kOccluded;
      // At most one of the two hides the other, as its bottom edge must be strictly lower. The
      // first may be almost 1 m farther: at 20.5 m it still hides a second at 20 m.
      if (Hides(frame, first, second, 1)) second.nFlags |= kOccluded;
    }
  }
}

bool IsCrossObj(const Frame& frame, const _AD_GROUP& group) {
  if (!group.IsVehicle()) return false;
  const Box& box = group.stRect;
  if (group.nHistNum > 1) {
    if (group.HasTail() && box.width > 2.5f * group.stTailRect.width) return true;
    if (frame.TailMatchedWithin(group, 2)) return false;
    if (IsHeavyClass(group.nClass) && group.fDistance > 0.01f && group.fDistance < 10) return false;
    // A box 90 wide and 50 high, aspect 1.8, passes the next test only if the group moves
    // sideways.
    const float min_aspect = MovesSideways(group) ? 1.5f : 1.85f;
    if (group.fDistance > frame.NearM() + 2 && box.width > min_aspect * box.height) return true;
  }
  return Bottom(box) < 0.8f * frame.Height() && box.width > 2 * box.height;
}

void findAttribute(const Frame& frame, const __AD_DATA_BUS& bus) {
  JudgeOcclusion(frame, bus);
  for (_AD_GROUP& group : bus.Groups()) {
    group.nFlags = IsCrossObj(frame, group) ? group.nFlags | kCrossing : group.nFlags & ~kCrossing;
    ComputeDistDistribute(frame, group);
    ComputeDist(frame, group);
    ComputeTTC(frame, group);
    QmFusionTtc(group);
    group.fTtcPrev = group.fTtc;
    // Needs the distance worked out above, and comes before judge_lane_status, which reads the
    // nLanePos written here.
    group.nLanePos = GetLanePosId(frame, group);
    group.nLaneChange = judge_lane_status(frame, group);
  }
}

}  // namespace qm::forward
