/*
 * Rates the main target's time to collision through a chain of vetoes. judge_group_ttc_status
 * first turns away groups that cannot be judged at all, then applies the tests that vehicles and
 * persons share, and last hands over to VehicleStatus or PersonStatus, whose own vetoes end in
 * RateCertainty. Nothing is written to the frame or the group, but the status that the group
 * already holds feeds one of the tests.
 */
#include "src/forward/output/ttc_status.h"

#include <algorithm>
#include <cmath>

#include "src/forward/matching/gap_carry.h"
#include "src/forward/ranging/real_size.h"
#include "src/forward/selection/corridor.h"

namespace qm::forward {
namespace {

bool IsWithinOwnWidth(const Frame& frame, float lateral_m, float margin_m = 0) {
  return Within(lateral_m, -frame.CarLeftM() - margin_m, frame.CarRightM() + margin_m);
}

bool TurnedWithin(const Frame& frame, float gently_s, float sharply_s) {
  return frame.ego.fSinceYaw2S < gently_s || frame.ego.fSinceYaw5S < sharply_s;
}

/// By how much the closing speed exceeds what a standing object would give, km/h.
float ExcessSpeedKmh(const Frame& frame, const _AD_GROUP& group) {
  // At 36 km/h a relative speed of -10 m/s gives 0, and one of -16 m/s gives 21.6, which
  // VehicleStatus takes as oncoming.
  return std::fabs(group.fRelSpeed) * kKmhPerMps - frame.speed_kmh;
}

bool IsMeasurementDoubtful(const Frame& frame, const _AD_GROUP& group) {
  const float own_speed = frame.EgoSpeed();
  // The sum of both speeds is the object's own speed along the road. A group already rated usable
  // is exempt from this test.
  const bool fast_while_creeping = group.nTtcStatus == kTtcUnusable && own_speed < 4 &&
                                   std::fabs(own_speed + group.fRelSpeed) > 5;
  // Each vote vouches for 15 m: with three votes a group beyond 45 m is doubted, unless NearM() +
  // 10 reaches further.
  const bool too_new_for_its_range =
      group.fDistance > std::max(frame.NearM() + 10, 15 * static_cast<float>(group.nRoiVote));
  // Image y grows downwards, so the smaller of the two horizons is the upper one, and the box must
  // end above both to be doubted.
  const bool above_horizon =
      Bottom(group.stRect) <
      std::min(static_cast<float>(frame.settings.ptVanishing.y), frame.ego.fVpY);
  return fast_while_creeping || too_new_for_its_range || above_horizon;
}

bool WillPassBeside(const Frame& frame, const _AD_GROUP& group) {
  const bool imminent = group.fTtc > 0.01f && group.fTtc < 1.5f && group.fDistance > 2;
  const bool moving_aside = group.fDistance < 25 && std::fabs(group.fLateralSpeed) > 0.5f;
  // At 1 m to the right, drifting by 1 m/s with 2 s to go, the group would be at 3 m. Half its
  // width is the margin, so a mere overlap with the own car still counts as a hit.
  const float lateral_at_impact_m = group.fLateral + group.fLateralSpeed * group.fTtc;
  return (imminent || moving_aside) &&
         !IsWithinOwnWidth(frame, lateral_at_impact_m, 0.5f * get_group_width(group));
}

bool IsBeingSteeredAround(const Frame& frame, const _AD_GROUP& group) {
  if (!frame.ego.bImuEffective) return false;
  const Corridor corridor = qm_GetBetweenWheels(frame, group.fDistance);
  return group.fLateral < corridor.left - 1 || group.fLateral > corridor.right + 1 ||
         TurnedWithin(frame, 0.5f, 2);
}

/// A heavy vehicle's box is wide and loose, so its outer tenths do not count.
bool HeadsInto(const Frame& frame, const _AD_GROUP& group, const Box& box) {
  const float inset = IsHeavyClass(group.nClass) ? 0.1f * box.width : 0;
  return Within(frame.VanishX(), box.x + inset, Right(box) - inset);
}

bool IsAlongside(const Frame& frame, const _AD_GROUP& group) {
  constexpr float kSideColumns = 160;
  if (group.fDistance >= frame.NearM() + 4) return false;
  // Both sides look at the right edge: on the left the whole box must lie in the outer columns, on
  // the right it need only reach into them.
  const float right_edge = Right(group.stRect);
  return !IsWithinOwnWidth(frame, group.fLateral, 0.5f) ||
         (group.fLateral < -frame.CarLeftM() && right_edge < kSideColumns) ||
         (group.fLateral > frame.CarRightM() && right_edge > frame.Width() - kSideColumns);
}

bool IsOncomingAndVeeringOff(const Frame& frame, const _AD_GROUP& group) {
  // Position and drift must both point to the same side: -2 m with -0.6 m/s passes the left test,
  // -2 m with +0.2 m/s does not.
  return group.nLanePos == kUnknown && ExcessSpeedKmh(frame, group) > 5 &&
         (std::max(group.fLateral, group.fLateralSpeed) < -0.5f ||
          std::min(group.fLateral, group.fLateralSpeed) > 0.75f);
}

TtcStatus RateCertainty(const Frame& frame, const _AD_GROUP& group, bool dead_ahead) {
  const bool straight = std::fabs(frame.ego.fYawRateFilt) < 0.75f && !TurnedWithin(frame, 3, 15);
  const bool certain =
      dead_ahead && straight && IsWithinOwnWidth(frame, group.fLateral) && frame.speed_kmh > 10;
  return certain ? kTtcCertain : kTtcUsable;
}

/// The longest since a near vehicle's last detection for its course to be judged, s: four tuned
/// steps, and half a step more for the pace's jitter. Older, its box is only predicted.
constexpr float kStaleDetectionS = 4.5f * kTrackingStepS;

TtcStatus VehicleStatus(const Frame& frame, const _AD_GROUP& group) {
  const bool oncoming = frame.speed_kmh > 10 && ExcessSpeedKmh(frame, group) > 20;
  const bool stale =
      group.fDistance < frame.NearM() + 10 && frame.SecondsSinceDetection(group) > kStaleDetectionS;
  const bool off_course = group.fTtc <= 4.5f && !HeadsInto(frame, group, group.stRect);
  if (!HasHistoryOf(group, 12) || oncoming || stale || off_course || IsAlongside(frame, group) ||
      IsOncomingAndVeeringOff(frame, group)) {
    return kTtcUnusable;
  }
  // Past the vetoes, these two doubts still cap the result below kTtcCertain.
  if (ExcessSpeedKmh(frame, group) > 10 || group.nDistUnstable > 2) return kTtcUsable;
  return RateCertainty(frame, group, HeadsInto(frame, group, group.stTailRect));
}

TtcStatus PersonStatus(const Frame& frame, const _AD_GROUP& group) {
  const Box& box = group.stRect;
  const float heading = (frame.VanishX() - box.x) / box.width;  // 0 to 1 across the box.
  const bool slim = box.height > 2.5f * box.width;
  // A slim box gets more room, as its width is a small unit: with x 310, width 20 and the
  // vanishing column at 338 the heading is 1.4, on course if slim and off course otherwise.
  const bool on_course = slim ? Within(heading, -0.5f, 1.6f) : Within(heading, -0.2f, 1.2f);
  if (!on_course || (group.fDistance < 15 && !IsWithinOwnWidth(frame, group.fLateral))) {
    return kTtcUnusable;
  }
  return RateCertainty(frame, group, Within(heading, -0.5f, 1.5f));
}

}  // namespace

TtcStatus judge_group_ttc_status(const Frame& frame, const _AD_GROUP& group) {
  // Without a yaw rate only the width gives a distance that is steady enough.
  const bool unsteady =
      group.IsVehicle() && std::fabs(frame.yaw_rate_dps) < 0.001f && !group.Trusts(kWidthUsable);
  if (!group.bMainTarget || frame.speed_kmh < 0.1f || unsteady || !SpeedToWarnOn(group)) {
    return kTtcUnusable;
  }
  // Stands before the shared vetoes, so in this mode crossing, doubtful range and steering do not
  // count against a person.
  if (group.IsPerson() && frame.ego.nWorkMode == kPedestrianWorkMode) return kTtcUsable;
  if ((group.IsCrossing() && frame.speed_kmh > 30) || IsMeasurementDoubtful(frame, group) ||
      WillPassBeside(frame, group) || IsBeingSteeredAround(frame, group)) {
    return kTtcUnusable;
  }
  return group.IsVehicle() ? VehicleStatus(frame, group) : PersonStatus(frame, group);
}

}  // namespace qm::forward
