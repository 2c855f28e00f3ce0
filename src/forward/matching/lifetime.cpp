/*
 * Decides for each group, once a pass, whether it may outlive a missed detection. A matched group
 * stays outright; for the others Allowance threads one number through its rules and Survives holds
 * it against the frames since the last detection. The order of the rules is part of the result,
 * since some only cap or cut the number while others raise or replace it, so a later rule can undo
 * an earlier one. Deleting rewrites the shared group array and its count in place, so slot numbers
 * do not last across filterGroup.
 */
#include "src/forward/matching/lifetime.h"

#include <algorithm>
#include <cmath>

#include "src/common/numeric_cast.h"

// A group's allowance is the number of frames for which it may go undetected. It starts from the
// group's record of hits and passes through a chain of rules, each of which takes and returns it.

namespace qm::forward {
namespace {

int CutToTwoFifths(int allowance) { return allowance * 2 / 5; }

int BaseAllowance(const _AD_GROUP& group) {
  constexpr int kInPathBonus = 10;
  const bool own_lane = group.nLanePos == kOwnLane;
  // People earn up to 6 frames and vehicles up to 10 by their hits, so with the bonus the start is
  // at most 16 and 20.
  if (!IsVehicleClass(group.nClass)) {
    return std::min(group.nDetHitNum, 6) + (own_lane ? kInPathBonus : 0);
  }
  const bool in_path = own_lane || std::fabs(group.fLateral) < 3;
  return std::min(group.nDetHitNum, 10) + (in_path ? kInPathBonus : 0);
}

int AllowForOcclusion(const Frame& frame, const _AD_GROUP& group, int allowance) {
  if (!group.IsOccluded()) return allowance;
  if (group.nTailHitNum > 1 && !group.bMainTarget && group.fDistance > 100 &&
      !frame.TailMatchedWithin(group, 50)) {
    return 0;
  }
  // The cuts add up and round down: 20 is capped to 12, falls to 4 once the detection is more than
  // 4 frames old, and to 1 when the scale is not valid either.
  allowance = std::min(allowance, 12);
  if (frame.DetectionAge(group) > 4) allowance = CutToTwoFifths(allowance);
  return group.bScaleTtcValid ? allowance : CutToTwoFifths(allowance);
}

/// A box that is not detected stands still, so one that was moving sideways is soon wrong.
int AllowForSidewaysMotion(const Frame& frame, const _AD_GROUP& group, int allowance) {
  const bool left_behind =
      std::fabs(group.fLateralSpeed) > 0.5f && !group.bMainTarget && frame.DetectionAge(group) > 2;
  return left_behind ? CutToTwoFifths(allowance) : allowance;
}

int AllowForHits(const Frame& frame, const _AD_GROUP& group, int allowance) {
  const int earned = 2 * group.nDetHitNum;
  if (!Spans(group.stRect, frame.VanishX()) || group.stRect.width <= 60) {
    return std::min(allowance, earned);
  }
  // For a wide box across the direction of travel the incoming allowance is dropped, with all the
  // cuts made so far. 30 hits give the ceiling of 25; 2 hits give 5, or 4 when the group is
  // occluded or crossing.
  const int large_ahead = std::min(group.nDetHitNum + 3, 25);
  return group.IsOccluded() || group.IsCrossing() ? std::min(large_ahead, earned) : large_ahead;
}

/// The vehicle right ahead in a queue is too close for the detector, but has not gone.
int AllowForQueueing(const Frame& frame, const _AD_GROUP& group, int allowance) {
  if (!group.IsVehicle() || !group.bMainTarget || group.nDetHitNum <= 5 ||
      group.fDistance >= frame.NearM() + 5) {
    return allowance;
  }
  const int extended = allowance + (frame.speed_kmh < 5 ? 200 : 50);
  const bool tail_known = group.nTailHitNum > 1;
  if (group.nClass == kCar && group.fDistance > frame.NearM() + 2) {
    if (group.IsOccluded()) return allowance / 2;
    return tail_known ? extended : allowance;
  }
  // Reached by a car within 2 m of the near limit and by other vehicles. Without a known tail and
  // a small relative speed, being this close counts against the group and halves its allowance.
  return tail_known && std::fabs(group.fRelSpeed) < 1.5f ? extended : allowance / 2;
}

int AllowForShape(const _AD_GROUP& group, int allowance) {
  float max_aspect = 3.5f;
  if (group.nClass == kCar) max_aspect = 2;
  if (group.nClass == kPedestrian || group.nClass == kRider) max_aspect = 5;
  // The result may drop below zero: 3 hits allow at most 6 frames in the usual case, which leaves
  // -4 here. The point tracks can still raise it again.
  return group.stRect.height > max_aspect * group.stRect.width ? allowance - 10 : allowance;
}

/// A main target whose ground contact is out of sight lives on by its point tracks.
int AllowForPointTracks(const Frame& frame, const __AD_DATA_BUS& bus, const _AD_GROUP& group,
                        int allowance) {
  if (!group.bMainTarget || group.fDistance >= frame.NearM()) return allowance;
  const int long_tracks = get_long_track(bus, group);
  if (long_tracks >= 5) {
    if (frame.speed_kmh >= 10) return allowance;
    // In practice a vehicle held by five long tracks does not expire at this speed. The large
    // number is only for the crawl or standstill; from 10 km/h on, the tracks add nothing.
    return allowance + (group.IsVehicle() ? 10000 : 5);
  }
  if (group.fDistance < 2.5f) return allowance + (long_tracks >= 3 ? 10 : 15);
  const bool large = IsHeavyClass(group.nClass) || group.fWidth > 2.1f;
  if (large && group.fDistance < 5) return allowance + 10;
  if (long_tracks >= 3) return group.IsVehicle() ? std::min(allowance, 10) : allowance;
  if (group.nTrackNum > 4) return allowance;
  return frame.EgoSpeed() < 1 ? allowance / 2 : std::min(allowance, 4);
}

int AllowForLeavingImage(const Frame& frame, const _AD_GROUP& group, int allowance) {
  const Box& box = group.stRect;
  const float edge = frame.Width() / 32;
  const float well_aside = frame.Width() / 4;
  const bool at_left = box.x < edge && Right(box) < frame.VanishX() - well_aside;
  const bool at_right = Right(box) > frame.Width() - edge && box.x > frame.VanishX() + well_aside;
  const float speed_x = group.stKfX.x[1];
  const bool outwards = (at_left && speed_x < 0) || (at_right && speed_x > 0);
  // A box at the side that moves outwards while its vertical filter also runs downwards is on its
  // way out, so one missed detection is enough.
  if (outwards && group.stKfY.x[1] > 0) return 0;
  return at_left || at_right || group.IsCrossing() ? std::min(allowance, 2) : allowance;
}

/// The detector does not lose a real car in plain view.
int AllowForGhostVehicle(const Frame& frame, const _AD_GROUP& group, int allowance) {
  if (!group.IsVehicle()) return allowance;
  if (group.nHistNum == 2 && group.nDetHitNum == 1) return 0;
  const bool in_plain_view = group.nClass == kCar && Spans(group.stRect, frame.VanishX()) &&
                             group.fDistance > frame.NearM() &&
                             group.fDistance < frame.NearM() + 15;
  // The cap of 4 is below the age that was just tested, and no later rule raises it, so such a car
  // is deleted in this very pass.
  return in_plain_view && frame.DetectionAge(group) > 4 ? std::min(allowance / 5, 4) : allowance;
}

int Allowance(const Frame& frame, const __AD_DATA_BUS& bus, const _AD_GROUP& group) {
  int allowance = BaseAllowance(group);
  allowance = AllowForOcclusion(frame, group, allowance);
  allowance = AllowForSidewaysMotion(frame, group, allowance);
  allowance = AllowForHits(frame, group, allowance);
  allowance = AllowForQueueing(frame, group, allowance);
  allowance = AllowForShape(group, allowance);
  allowance = AllowForPointTracks(frame, bus, group, allowance);
  allowance = AllowForLeavingImage(frame, group, allowance);
  return AllowForGhostVehicle(frame, group, allowance);
}

bool IsStillVisible(const Frame& frame, const _AD_GROUP& group) {
  constexpr float kSideMarginPx = 40;
  const float min_size = IsVehicleClass(group.nClass) ? 6 : 4;
  const Box& box = group.stRect;
  return Right(box) >= kSideMarginPx && box.x < frame.Width() - kSideMarginPx &&
         box.width > min_size && box.height >= min_size;
}

bool Survives(const Frame& frame, const __AD_DATA_BUS& bus, const _AD_GROUP& group) {
  if (frame.Matched(group)) return true;
  // The allowance is worked out only for unmatched groups. The comparison in 64 bits keeps a
  // negative allowance below any age from zero up.
  return int64_t{frame.DetectionAge(group)} <= Allowance(frame, bus, group) &&
         IsStillVisible(frame, group);
}

}  // namespace

void filterGroup(const Frame& frame, const __AD_DATA_BUS& bus) {
  _AD_GROUP* const groups = bus.pInnerData->pGroups;
  int32_t& count = bus.pInnerPara->nGroupNum;
  for (int slot = 0; slot < count;) {
    _AD_GROUP& group = groups[slot];
    group.nCenterX = SaturateCast(CenterX(group.stRect));
    if (Survives(frame, bus, group)) {
      ++slot;
      continue;
    }
    // The slot is not advanced here, because the group moved into it has yet to be judged.
    // Deleting B from A, B, C, D leaves A, D, C, with D tested next. When the deleted group is
    // itself the last, there is nothing to move.
    if (slot != --count) group = groups[count];
    groups[count].nId = kNone;
  }
}

int get_long_track(const __AD_DATA_BUS& bus, const _AD_GROUP& group) {
  // The number given to MemberTracks is the least length that counts. Close vehicles get by with
  // 5, since far fewer of their points stay in view for 15.
  if (group.IsPerson()) return MemberTracks(bus, group, 4).size();
  return MemberTracks(bus, group, group.fDistance < 5 ? 5 : 15).size();
}

}  // namespace qm::forward
