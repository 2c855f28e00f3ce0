/*
 * Sorts tracked groups into lanes and keeps the nearest established one in the own lane and in the
 * lanes directly beside it. findRefGroup filters the groups, asks findGroupPosition for a lane and
 * offers the result to three Nearest objects, which write straight into the shared inner
 * parameters. Which rule places a group depends on whether the own lane has lines and on the
 * group's nLanePos. Laterals are metres, positive to the right, and lane numbers carry the same
 * sign, so code for both sides can multiply by the side.
 */
#include "src/forward/selection/reference_groups.h"

#include <algorithm>
#include <cmath>

#include "src/forward/ranging/real_size.h"
#include "src/forward/road/lane_view.h"
#include "src/forward/selection/corridor.h"

namespace qm::forward {
namespace {

float HalfWidth(const _AD_GROUP& group) { return 0.5f * get_group_width(group); }

Corridor AssumedLane(const Frame& frame, float distance_m) {
  if (frame.ego.bImuEffective) return _qm_get_edges_by_yawrate(frame, distance_m);
  // Not knowing where the road turns, the lane has to fan out.
  const Corridor straight = qm_GetBetweenWheels(frame, distance_m);
  // Widens by 8 cm per metre on both sides: at 50 m the lane reaches at least 4 m each way, while
  // close by the wheel corridor can be the wider one.
  const float fan_m = 0.08f * distance_m;
  return {std::min(straight.left, -fan_m), std::max(straight.right, fan_m)};
}

/// The object touches the assumed lane. In a turn one on the outside of the bend is let go.
int PositionTouchingLane(const Frame& frame, const _AD_GROUP& group, Corridor lane) {
  const float yaw = frame.yaw_rate_dps;
  // A vehicle needs a yaw rate of at least 5 degrees per second before the bend can release it; a
  // person is released from just above 3.
  if (!group.IsPerson() && std::fabs(yaw) < 5) return kOwnLane;
  if (yaw < -3 && group.fLateral > lane.right) return kRightLane;
  return yaw > 3 && group.fLateral < lane.left ? kLeftLane : kOwnLane;
}

int PositionWithoutLines(const Frame& frame, const _AD_GROUP& group) {
  constexpr float kNextLaneReachM = 5.1f;
  const float x = group.fLateral, half_width = HalfWidth(group);
  const Corridor lane = AssumedLane(frame, group.fDistance);
  // The main target gets twice the margin of other groups, 0.9 m against 0.45 m for a width of 1.8
  // m, so it does not drop out at the edge.
  if (lane.Contains(x, group.bMainTarget ? half_width : 0.5f * half_width)) {
    return PositionTouchingLane(frame, group, lane);
  }

  const float middle = 0.5f * (lane.left + lane.right);
  if (middle - kNextLaneReachM < x && x < lane.left) {
    // Within 18 m the object's right edge may overlap the vehicle's left side by 0.15 m at most.
    // With 0.9 m for both CarLeftM and half_width, x = -1.7 gives 0.1 and the left lane, x = -1.6
    // gives 0.2 and the own lane.
    const bool clear_of_vehicle = frame.CarLeftM() + half_width + x <= 0.15f;
    return group.fDistance > 18 || clear_of_vehicle ? kLeftLane : kOwnLane;
  }
  if (lane.right <= x && x < middle + kNextLaneReachM) return kRightLane;

  // A near box across the direction of travel contradicts a lateral far to one side. The side is
  // believed when the object's inner edge clears the lane by at least 0.3 m.
  const bool fills_view = group.fDistance < 15 && group.stRect.x < frame.VanishX() - 50 &&
                          Right(group.stRect) > frame.VanishX() + 50;
  if (!fills_view) return kUnknown;
  if (x > 0) return x < lane.right + half_width + 0.3f ? kUnknown : kRightLane;
  return x > lane.left - half_width - 0.3f ? kUnknown : kLeftLane;
}

/// While the own vehicle is at a line, the lane that matters shifts that way by up to half the
/// object's width. Metres, positive to the right; 0 when the shift is negligible.
float LaneChangeShift(const Frame& frame, const _AD_GROUP& group) {
  const LaneView lanes(frame);
  const float left = frame.ego.stRoad.fLeftClearance, right = frame.ego.stRoad.fRightClearance;
  float shift = 0;
  if (right - left > 0.4f && left < 0.25f && lanes.Has(kMainLeft)) {
    // With 0.1 m left to the line and a half width of 0.9 m the shift is -0.8 m; once the line is
    // crossed it stays at the full -0.9 m.
    shift = std::max(left, 0.0f) - HalfWidth(group);
  } else if (left - right > 0.4f && right < 0.25f && lanes.Has(kMainRight)) {
    shift = HalfWidth(group) - std::max(right, 0.0f);
  }
  // Callers compare with exactly 0 to learn whether a lane change is under way.
  return std::fabs(shift) > 0.1f ? shift : 0;
}

/// For a group whose `nLanePos` lies to one side.
int PositionFromSideLane(const Frame& frame, const _AD_GROUP& group) {
  constexpr float kNextLaneWidthM = 3.2f;
  const LaneView lanes(frame);
  const bool on_left = group.nLanePos < 0;
  const int side = on_left ? kLeftLane : kRightLane;
  // Positive means away from the own lane on either side, so the comparisons below serve left and
  // right alike.
  const auto outwards = [side](float value) { return static_cast<float>(side) * value; };
  const float x = group.fLateral;
  const float line = lanes.At(on_left ? kMainLeft : kMainRight, group.fDistance);
  if ((group.nLanePos == 2 * side && lanes.Has(on_left ? kOuterLeft : kOuterRight)) ||
      outwards(x - line) > kNextLaneWidthM) {
    return 2 * side;
  }

  const float shift = LaneChangeShift(frame, group);
  // The group must lie inside the shifted line, and the vehicle must not be turning back from that
  // side. It then counts as own lane only if it has also moved inwards since the earlier history
  // entry.
  if (shift != 0 && outwards(x - line - shift) < 0 && outwards(frame.yaw_rate_dps) > -0.3f) {
    const float earlier_x = group.stDispHist[std::max(group.nHistNum - 5, 0)].lateral;
    return x != 0 && outwards(x - earlier_x) < 0 ? kOwnLane : side;
  }
  const bool right_in_front = group.fDistance < frame.NearM() + 3 &&
                              group.stRect.x < frame.VanishX() - 10 &&
                              Right(group.stRect) > frame.VanishX() + 10;
  return right_in_front ? kOwnLane : side;
}

/// The side of a near box that keeps `margin_px` clear of the direction of travel.
int SideOfNearBox(const Frame& frame, const _AD_GROUP& group, float within_m, float margin_px) {
  // kOwnLane also stands for "no verdict" here, which is why PositionFromUnknownLane goes on to
  // the lines after it.
  if (group.fDistance >= frame.NearM() + within_m) return kOwnLane;
  if (group.stRect.x > frame.VanishX() + margin_px) return kRightLane;
  return Right(group.stRect) < frame.VanishX() - margin_px ? kLeftLane : kOwnLane;
}

int SideOf(float lateral_m, Corridor lane) {
  if (lateral_m < lane.left) return kLeftLane;
  return lateral_m > lane.right ? kRightLane : kOwnLane;
}

int PositionFromUnknownLane(const Frame& frame, const _AD_GROUP& group) {
  constexpr float kAssumedLaneWidthM = 3;
  if (const int side = SideOfNearBox(frame, group, 5, 30); side != kOwnLane) return side;
  const LaneView lanes(frame);
  Corridor lane = {lanes.At(kMainLeft, group.fDistance), lanes.At(kMainRight, group.fDistance)};
  // At least one line is present, as findGroupPosition has checked, so the missing one can be set
  // from it: a right line at 1.4 m puts the left at -1.6 m.
  if (!lanes.Has(kMainLeft)) lane.left = lane.right - kAssumedLaneWidthM;
  if (!lanes.Has(kMainRight)) lane.right = lane.left + kAssumedLaneWidthM;
  return SideOf(group.fLateral, lane);
}

int PositionFromOwnLane(const Frame& frame, const _AD_GROUP& group) {
  // The lines are not consulted for a main target; it loses the lane only when very near and well
  // clear of the direction of travel.
  if (group.bMainTarget) return SideOfNearBox(frame, group, 3, 90);
  const float x = group.fLateral;
  if (group.fDistance < 15 && !frame.ego.bMainTargetExist) {
    // The strip is the vehicle's own width plus half the object's on both sides, so own lane means
    // that their paths overlap.
    return SideOf(x, {-frame.CarLeftM() - HalfWidth(group), frame.CarRightM() + HalfWidth(group)});
  }
  if (LaneChangeShift(frame, group) == 0) return kOwnLane;

  // With a wheel over one line, what keeps to the far quarter of the lane is being passed, unless
  // it is hemmed in by a curb.
  const LaneView lanes(frame);
  const float left = lanes.At(kMainLeft, group.fDistance);
  const float right = lanes.At(kMainRight, group.fDistance);
  const float quarter = 0.25f * (right - left);
  // The wheels are compared with the lines at the vehicle, the object with the lines at its own
  // distance.
  if (lanes.At(kMainLeft, 0) > -frame.CarLeftM()) {
    return x > right - quarter && !lanes.IsCurb(kMainRight) ? kRightLane : kOwnLane;
  }
  const bool over_right_line = lanes.At(kMainRight, 0) < frame.CarRightM();
  return over_right_line && x < left + quarter && !lanes.IsCurb(kMainLeft) ? kLeftLane : kOwnLane;
}

bool CanBeReference(const _AD_GROUP& group) {
  const float offset_m = std::fabs(group.fLateral);
  // A vehicle needs more than two tail hits unless it is close and nearly ahead, where waiting for
  // them would cost too much time.
  const bool rear_seen_or_in_the_way =
      !group.IsVehicle() || group.nTailHitNum > 2 || (group.fDistance < 10 && offset_m <= 1.8f);
  return (group.nHistNum > 4 || group.nDetHitNum > 4) && offset_m <= 10 && group.bReasonable &&
         group.bOutput && rear_seen_or_in_the_way;
}

/// The nearest group of one lane so far.
class Nearest {
 public:
  // Clears the slot for this frame but leaves the speed, which therefore has meaning only while
  // the slot is not kNone.
  Nearest(int32_t& slot, float& speed) : slot_(slot), speed_(speed) { slot_ = kNone; }

  void Offer(const _AD_GROUP& group, int slot) {
    // Written as a negation so that a NaN distance is refused too; on a tie the earlier slot
    // stays.
    if (!(group.fDistance < distance_m_)) return;
    slot_ = slot;
    speed_ = group.fRelSpeed;
    distance_m_ = group.fDistance;
    bottom_row_ = Bottom(group.stRect);
  }

  /// A box that stands higher in the image is further away, whatever its estimated distance.
  [[nodiscard]] bool StandsBefore(const Frame& frame, const _AD_GROUP& group) const {
    // A holder at 40 m with its bottom at row 400 keeps its place against a group at 35 m with row
    // 380. The initial row 0 lets the first group in.
    return distance_m_ > frame.NearM() + 3 && Bottom(group.stRect) < bottom_row_;
  }

 private:
  int32_t& slot_;
  float& speed_;
  float distance_m_ = 1000;
  float bottom_row_ = 0;
};

}  // namespace

int findGroupPosition(const Frame& frame, const _AD_GROUP& group) {
  if (frame.ego.nWorkMode == kPedestrianWorkMode && group.IsPerson()) {
    // The left edge moves out beyond 34 m, to 3 m at 60 m; the right edge stays. A person outside
    // the strip still goes through the usual rules.
    const Corridor watched = {-std::max(0.05f * group.fDistance, 1.7f), 1.7f};
    if (group.nLanePos == kOwnLane || watched.Contains(group.fLateral)) return kOwnLane;
  }
  if (!LaneView(frame).HasAnyOwnLine()) return PositionWithoutLines(frame, group);
  if (group.nLanePos == kUnknown) return PositionFromUnknownLane(frame, group);
  return group.nLanePos == kOwnLane ? PositionFromOwnLane(frame, group)
                                    : PositionFromSideLane(frame, group);
}

void findRefGroup(const Frame& frame, const __AD_DATA_BUS& bus) {
  __INNER_PARA& para = *bus.pInnerPara;
  Nearest left(para.nLeftRefIndex, para.fLeftRefSpeed);
  Nearest own(para.nRoiRefIndex, para.fRoiRefSpeed);
  Nearest right(para.nRightRefIndex, para.fRightRefSpeed);
  // At a standstill the side slots stay kNone; the own lane is still searched.
  const bool driving = frame.speed_kmh >= 0.01f;
  const Span<_AD_GROUP> groups = bus.Groups();
  for (int slot = 0; slot < groups.size(); ++slot) {
    const _AD_GROUP& group = groups[slot];
    if (!CanBeReference(group)) continue;
    const int position = findGroupPosition(frame, group);
    if (position == kOwnLane) {
      // An occluded group that nLanePos does not put in the own lane is too uncertain to become
      // the candidate.
      const bool doubtful = group.nLanePos != kOwnLane && group.IsOccluded();
      if (!doubtful && !own.StandsBefore(frame, group)) own.Offer(group, slot);
    } else if (driving && std::abs(position) == 1) {
      (position == kLeftLane ? left : right).Offer(group, slot);
    }
  }
}

}  // namespace qm::forward
