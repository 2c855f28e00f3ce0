/*
 * Decides which groups have been seen well enough to report, and ranks the groups by importance.
 * judge_output_condition stores its verdict in bOutput, and IsProven reads it back in the next
 * call, so a reported group has to pass only the basic checks from then on. The proof asked of a
 * new one depends on its kind: crossing, with a tail, or without. GenGroupOrder ranks by counting
 * the comparisons that a group wins under CompareRoi.
 */
#include "src/forward/output/output_condition.h"

#include <algorithm>
#include <cmath>

#include "src/forward/road/lane_view.h"

namespace qm::forward {
namespace {

// About eight seconds: by then even an odd-looking object is real.
constexpr int kManyHits = 64;

bool IsNearImageSide(const Frame& frame, const Box& box, float margin_px) {
  return box.x < margin_px || Right(box) > frame.Width() - margin_px;
}

/// Cross traffic enters from a side, and does not occur on fast roads.
bool IsProvenCrossing(const Frame& frame, const _AD_GROUP& group) {
  const int hits = group.nDetHitNum;
  // The group's first box tells where it appeared; one that began at a side needs only three hits.
  if (IsNearImageSide(frame, group.stRectHist[0], 60)) return hits > 2;
  const bool fast_road = frame.speed_kmh > 60;
  // Past 64 hits only an occluded group on a fast road still waits, until it has more than 128.
  if (hits > kManyHits) return !group.IsOccluded() || hits > 2 * kManyHits || !fast_road;
  return !fast_road && hits > (group.IsOccluded() ? 15 : 2);
}

bool IsProvenWithoutTail(const Frame& frame, const __AD_DATA_BUS& bus, const _AD_GROUP& group) {
  if (group.nDetHitNum < 3) return false;
  const bool tail_out_of_sight =
      IsNearImageSide(frame, group.stRect, 10) || !judge_x_moving(bus, group);
  return group.nDetHitNum > kManyHits || (tail_out_of_sight && !group.IsOccluded());
}

bool HasImpossibleWidth(const _AD_GROUP& group) {
  // Rounded to whole millimetres to suit the integer limits: 1.7999 m counts as 1800. A width of
  // zero is unmeasured and never impossible.
  const float width_mm = std::round(1000 * group.fWidth);
  return group.fWidth > 0 && !Within(width_mm, static_cast<float>(group.nMinWidthMm),
                                     static_cast<float>(group.nMaxWidthMm));
}

bool IsProvenWithTail(const Frame& frame, const _AD_GROUP& group) {
  const int hits = group.nDetHitNum;
  // Far off, a vehicle whose tail was matched in fewer than half of its hits, say 5 of 12, is held
  // back while dWidthSum is small.
  if (2 * group.nTailHitNum < hits && group.fDistance > frame.NearM() + 10 &&
      group.dWidthSum < 0.1) {
    return false;
  }
  const bool on_trial = (group.nTailHitNum == 1 && hits < 11) || hits == 10;
  // The width is examined only on trial, and not at the image's side, where the tail may be cut
  // off.
  return !on_trial || IsNearImageSide(frame, group.stTailRect, 10) || !HasImpossibleWidth(group);
}

bool IsProven(const Frame& frame, const __AD_DATA_BUS& bus, const _AD_GROUP& group) {
  if (!group.bReasonable || group.nHistNum == 1 || group.nDetHitNum <= 1 ||
      group.nHistNum < 2 * group.nReasonAge) {
    return false;
  }
  // Stands after the basic checks, so a group that fails them loses its output again.
  if (group.bOutput) return true;
  if (!group.IsVehicle()) return !group.IsPerson() || group.nDetHitNum > 2;
  if (group.IsCrossing()) return IsProvenCrossing(frame, group);
  return group.HasTail() ? IsProvenWithTail(frame, group) : IsProvenWithoutTail(frame, bus, group);
}

}  // namespace

bool judge_output_condition(const Frame& frame, const __AD_DATA_BUS& bus, _AD_GROUP& group) {
  group.bOutput = IsProven(frame, bus, group);
  return group.bOutput;
}

bool judge_x_moving(const __AD_DATA_BUS& bus, const _AD_GROUP& group) {
  const MemberTracks members(bus, group, 4);
  const auto racing = std::count_if(members.begin(), members.end(), [](const _AD_TRACK* track) {
    return std::fabs(track->Step(2).x) > 10;
  });
  // False only when over four fifths of more than ten members move fast: of 20, 16 still pass and
  // 17 do not.
  return members.size() <= 10 || 5 * racing <= 4 * members.size();
}

bool CompareRoi(const Frame& frame, const _AD_GROUP& a, const _AD_GROUP& b) {
  if (a.bMainTarget || b.bMainTarget) return a.bMainTarget;
  const bool a_established = a.nHistNum > 4;
  if (a_established != (b.nHistNum > 4)) return a_established;
  if (a.nLanePos == b.nLanePos && a.IsOccluded() != b.IsOccluded()) return b.IsOccluded();
  if ((a.nLanePos == kOwnLane) != (b.nLanePos == kOwnLane)) return a.nLanePos == kOwnLane;
  if (a.nLanePos != kOwnLane) {
    const LaneView lanes(frame);
    if (lanes.Has(kOuterLeft)) return a.nLanePos != kFarLeftLane;
    if (lanes.Has(kOuterRight)) return a.nLanePos != kFarRightLane;
  }
  // Two equal lower edges win against each other, so this is no strict ordering and does not suit
  // std::sort; GenGroupOrder counts wins instead.
  return Bottom(a.stRect) >= Bottom(b.stRect);
}

void GenGroupOrder(const Frame& frame, const __AD_DATA_BUS& bus) {
  const Span<_AD_GROUP> groups = bus.Groups();
  for (_AD_GROUP& group : groups) {
    // Starts at 1 and gains one for each win, so the most important group ends with the highest
    // number.
    group.nOrder = 1;
    for (const _AD_GROUP& other : groups) {
      if (&other != &group && CompareRoi(frame, group, other)) ++group.nOrder;
    }
  }
}

}  // namespace qm::forward
