/*
 * Keeps one group as the main target by votes that carry over from frame to frame in nRoiVote.
 * findROIGroup first wears down former targets, then checks the proposed candidate and takes one
 * of four paths: elect it, carry on without one, confirm the target, or let the two compete. Which
 * contest applies depends first on their lane positions. nRoiFrame holds the frame in which a
 * group was last affirmed as target, and 0 means that it has no recent claim.
 */
#include "src/forward/selection/main_target.h"

#include <algorithm>
#include <cmath>

#include "src/forward/selection/corridor.h"

namespace qm::forward {
namespace {

void KeepPercent(_AD_GROUP& group, int percent) {
  // Truncates, so small votes run out: 10 at 35 percent leaves 3, then 1, then 0. The 64-bit
  // product cannot overflow.
  group.nRoiVote = static_cast<int32_t>(int64_t{group.nRoiVote} * percent / 100);
}

void CapVote(_AD_GROUP& group, int32_t most) { group.nRoiVote = std::min(group.nRoiVote, most); }

void Promote(const Frame& frame, _AD_GROUP& group) {
  group.bMainTarget = true;
  group.nRoiFrame = frame.index;
}

// nRoiFrame stays, so FadeFormerTarget still sees when the group was last affirmed.
void Depose(_AD_GROUP& group) {
  group.bMainTarget = false;
  group.nRoiVote = 0;
}

bool InCorridor(const Frame& frame, const _AD_GROUP& group, float margin_m = 0) {
  return qm_GetBetweenWheels(frame, group.fDistance).Contains(group.fLateral, margin_m);
}

bool IsLostBehindAnother(const Frame& frame, const _AD_GROUP& group) {
  return group.IsOccluded() && !frame.Matched(group);
}

// A positive yaw rate bends the corridor to the right, which puts the left lanes on the outside.
bool IsOnOutsideOfTurn(const Frame& frame, const _AD_GROUP& group) {
  if (group.nLanePos == kUnknown) return false;
  return (frame.yaw_rate_dps > 0.3f && group.nLanePos < 0) ||
         (frame.yaw_rate_dps < -0.3f && group.nLanePos > 0);
}

/// The main target against another candidate; one method for each way that the two can lie.
class Contest {
 public:
  Contest(const Frame& frame, _AD_GROUP& holder, _AD_GROUP& rival)
      : frame_(frame), holder_(holder), rival_(rival) {}

  void WithoutLanes() {
    if (holder_.IsOccluded()) {
      // These cuts come on top of the ones below: a holder with 20 drops to 10, then 5, and if it
      // is in the corridor with a nearer rival there too, it ends at 1 + 1 = 2.
      KeepPercent(holder_, 50);
      CapVote(holder_, 5);
      ++rival_.nRoiVote;
    }
    if (HolderInCorridor()) {
      if (RivalLooksNearer() && InCorridor(frame_, rival_)) ShiftVotes(20);
      ++holder_.nRoiVote;
    } else {
      KeepPercent(holder_, holder_.fDistance < frame_.NearM() + 2 ? 25 : 50);
      const bool close_vehicle = rival_.IsVehicle() && rival_.fDistance < 10;
      if (InCorridor(frame_, rival_, close_vehicle ? 0.5f : 0)) ShiftVotes(25);
    }
    Settle();
  }

  void SameLaneRivalNearer() {
    if (holder_.IsOccluded()) {
      ++rival_.nRoiVote;
      TakeOver();
      return;
    }
    if (InCorridor(frame_, rival_)) {
      ShiftVotes(35);
      CapVote(holder_, 10);
      // A rival that has not been affirmed as target for over 15 frames may win here without
      // meeting Settle's turn-rate condition.
      const bool newcomer = rival_.nRoiVote > 2 && frame_.Since(rival_.nRoiFrame) > 15;
      if (newcomer && rival_.nRoiVote >= holder_.nRoiVote) {
        TakeOver();
        return;
      }
    } else if (!RivalIsOffToTheSide()) {
      CapVote(holder_, 10);
      if (rival_.IsVehicle()) {
        KeepPercent(holder_, 30);
      } else {
        --holder_.nRoiVote;
      }
      ++rival_.nRoiVote;
    }
    Settle();
  }

  void SameLaneRivalFarther() {
    if (HolderInCorridor()) {
      ++holder_.nRoiVote;
    } else if (InCorridor(frame_, rival_)) {
      // With the holder's votes at 0, Settle gives the place to the rival only if its votes exceed
      // the turn rate.
      Depose(holder_);
      ++rival_.nRoiVote;
    } else if (!RivalIsOffToTheSide()) {
      --rival_.nRoiVote;
    }
    Settle();
  }

  void OnlyHolderInOwnLane() {
    // From 20 votes against 0, successive frames give 5 to 1, 4 to 2 and 3 to 3, and the rival
    // takes over on the tie.
    holder_.nRoiVote = std::min(holder_.nRoiVote - 1, 5);
    ++rival_.nRoiVote;
    TakeOverIf(rival_.nRoiVote >= holder_.nRoiVote);
  }

  void NeitherInOwnLane() {
    ShiftVotes(35);
    CapVote(holder_, 10);
    if (holder_.nRoiVote < 1 || holder_.nRoiVote < rival_.nRoiVote) {
      // Unlike TakeOver, this leaves the holder its remaining votes, which FadeFormerTarget wears
      // down later.
      holder_.bMainTarget = false;
      Promote(frame_, rival_);
    }
  }

  void OnlyRivalInOwnLane() {
    if (holder_.fDistance > rival_.fDistance) {
      ++rival_.nRoiVote;
      // At 40 m the limit is 1, so the second vote proves the rival and wipes out the holder's.
      const bool proven = static_cast<float>(rival_.nRoiVote) > 0.025f * rival_.fDistance;
      KeepPercent(holder_, proven ? 0 : 50);
    } else if (frame_.DetectionAge(rival_) > 4 || rival_.IsOccluded()) {
      --holder_.nRoiVote;
    } else if (holder_.fDistance < 10 && InCorridor(frame_, holder_, 0.25f)) {
      --holder_.nRoiVote;
      ++rival_.nRoiVote;
    } else {
      ShiftVotes(20);
    }
    TakeOverIf(rival_.nRoiVote > holder_.nRoiVote);
  }

  [[nodiscard]] bool RivalLooksNearer() const {
    return Bottom(rival_.stRect) > Bottom(holder_.stRect);
  }

 private:
  [[nodiscard]] bool HolderInCorridor() const {
    return qm_GetBetweenWheels(frame_, holder_.fDistance)
        .Contains(holder_.fLateral + 0.25f * holder_.fWidth);
  }

  [[nodiscard]] bool RivalIsOffToTheSide() const {
    // Up to 15 m the limit is 1.5 m, at 20 m it is 2 m, and from 30 m on no rival counts as off to
    // the side.
    return rival_.fDistance < 30 &&
           std::fabs(rival_.fLateral) > std::max(0.1f * rival_.fDistance, 1.5f);
  }

  void ShiftVotes(int percent_left_to_holder) {
    KeepPercent(holder_, percent_left_to_holder);
    ++rival_.nRoiVote;
  }

  void Hold() { holder_.nRoiFrame = frame_.index; }

  void TakeOver() {
    Depose(holder_);
    Promote(frame_, rival_);
  }

  void TakeOverIf(bool rival_wins) {
    if (rival_wins) {
      TakeOver();
    } else {
      Hold();
    }
  }

  /// The holder needs more votes than the rival to stay. To follow it, the rival needs the more
  /// votes the harder the vehicle turns.
  void Settle() {
    // With 4 votes to 3, the rival takes over at 2 degrees per second. At 6 neither has the flag
    // afterwards, and a new target has to be elected.
    if (rival_.nRoiVote < holder_.nRoiVote) {
      Hold();
    } else if (static_cast<float>(rival_.nRoiVote) > std::fabs(frame_.yaw_rate_dps)) {
      TakeOver();
    } else {
      holder_.bMainTarget = false;
    }
  }

  const Frame& frame_;
  _AD_GROUP& holder_;
  _AD_GROUP& rival_;
};

void FadeFormerTarget(const Frame& frame, _AD_GROUP& group) {
  if (group.bMainTarget || group.nRoiFrame == 0) return;
  const uint32_t age = frame.Since(group.nRoiFrame);
  // The decrement happens inside the condition, from age 5 on: 3 votes are gone at age 7. At age
  // 15 whatever is left is cleared.
  if (age > 14 || (age >= 5 && group.nRoiVote > 0 && --group.nRoiVote == 0)) {
    group.nRoiVote = 0;
    group.nRoiFrame = 0;
  }
}

void Confirm(const Frame& frame, _AD_GROUP& target) {
  // Halving comes before the gain: 9 votes on the outside of a turn become 4, then 5.
  if (IsOnOutsideOfTurn(frame, target)) KeepPercent(target, 50);
  if (!target.IsOccluded()) ++target.nRoiVote;
  if (IsLostBehindAnother(frame, target)) KeepPercent(target, 50);
  target.nRoiFrame = frame.index;
}

/// The target's near edge has cleared the own vehicle's side, or very nearly.
bool HasClearedVehicle(const Frame& frame, const _AD_GROUP& target) {
  const float x = target.fLateral, half_width = 0.5f * target.fWidth;
  // With 0.9 m to the car's left side, a target 1.8 m wide at -2.2 m gives -0.4, which is clear.
  return (x < -0.1f && x + half_width + frame.CarLeftM() < 0.2f) ||
         (x > 0.1f && x - half_width - frame.CarRightM() > -0.2f);
}

void DrainVoteOutsideCorridor(const Frame& frame, _AD_GROUP& target) {
  const bool lost = IsLostBehindAnother(frame, target);
  if (target.nLanePos == kOwnLane && lost) {
    KeepPercent(target, 70);
  } else if (target.nLanePos == kOwnLane) {
    --target.nRoiVote;
  } else if (target.nLanePos != kUnknown) {
    if (target.fDistance >= 15) {
      KeepPercent(target, lost ? 20 : 50);
    } else if (HasClearedVehicle(frame, target)) {
      KeepPercent(target, 50);
    }
  } else if (target.fDistance < 12 &&
             Within(frame.VanishX(), target.stRect.x - 15, Right(target.stRect) + 15)) {
    // Close and dead ahead in the image, whatever its estimated offset says.
  } else if (lost || target.nRoiVote > 10) {
    // Unless the target is lost, 20 votes fall to 16, 12 and 9, and then by one a frame.
    KeepPercent(target, lost ? 30 : 80);
  } else {
    --target.nRoiVote;
  }
}

void CarryOnWithoutCandidate(const Frame& frame, _AD_GROUP& target) {
  const bool inside = InCorridor(frame, target);
  if (!inside) {
    DrainVoteOutsideCorridor(frame, target);
  } else if (IsOnOutsideOfTurn(frame, target)) {
    KeepPercent(target, 40);
  }
  if (target.nRoiVote < 1) {
    Depose(target);
  } else if (inside) {
    target.nRoiFrame = frame.index;
  }
}

/// The further, and the less certain its course, the longer a candidate has to wait.
void Elect(const Frame& frame, _AD_GROUP& candidate) {
  // At 40 m in the own lane the third vote elects, being above 2. In another lane, a lateral speed
  // of 1 and a yaw rate of 2 raise the need to 9, so it takes ten.
  float votes_needed = 0.05f * candidate.fDistance;
  if (candidate.nLanePos == kOwnLane) {
    ++candidate.nRoiVote;
  } else {
    const bool inside = InCorridor(frame, candidate);
    candidate.nRoiVote = inside ? candidate.nRoiVote + 1 : std::max(candidate.nRoiVote - 1, 0);
    votes_needed += 5 * std::fabs(candidate.fLateralSpeed) + std::fabs(frame.yaw_rate_dps);
  }
  // Whatever passes close before the standing vehicle is gone within three seconds.
  if (frame.speed_kmh < 0.001f && candidate.fDistance < 15) votes_needed += 25;
  if (static_cast<float>(candidate.nRoiVote) > votes_needed) Promote(frame, candidate);
}

bool IsEligible(const Frame& frame, const __AD_DATA_BUS& bus, const _AD_GROUP& group) {
  if (group.nRoiVote <= 0 && !frame.Matched(group)) return false;
  if (group.IsVehicle() && group.fDistance > 70 && group.nDetHitNum <= 5) return false;
  if (group.IsPerson() && frame.DetectionAge(group) > 3 && group.nLanePos != kOwnLane) return false;
  // Decided before the last rule for persons, which therefore does not apply under 5 m.
  if (group.fDistance < 5) return std::fabs(group.fLateral) <= 2;
  if (!group.IsPerson()) return true;

  // A person at the lane's edge must not push out something that is squarely in it.
  const Span<_AD_GROUP> groups = bus.Groups();
  const auto in_own_lane = std::count_if(groups.begin(), groups.end(),
                                         [](const _AD_GROUP& g) { return g.nLanePos == kOwnLane; });
  const Corridor corridor = qm_GetBetweenWheels(frame, group.fDistance);
  // Edges of -1.7 and 1.7 m admit a person out to 1.87 m. NaN limits make both comparisons false,
  // so the person stays eligible.
  return in_own_lane <= 1 ||
         !(group.fLateral < 1.1f * corridor.left || group.fLateral > 1.1f * corridor.right);
}

}  // namespace

int find_candidate_roi(const Frame& frame, const __AD_DATA_BUS& bus) {
  const int slot = bus.pInnerPara->nRoiRefIndex;
  return slot != kNone && IsEligible(frame, bus, bus.Groups()[slot]) ? slot : kNone;
}

void choose_best_roi(const Frame& frame, _AD_GROUP& holder, _AD_GROUP& rival) {
  Contest contest(frame, holder, rival);
  // Differing positions include kUnknown on one side, so an own-lane holder also meets a rival
  // that could not be placed this way.
  if (holder.nLanePos != rival.nLanePos) {
    if (holder.nLanePos == kOwnLane) {
      contest.OnlyHolderInOwnLane();
    } else if (rival.nLanePos == kOwnLane) {
      contest.OnlyRivalInOwnLane();
    } else {
      contest.NeitherInOwnLane();
    }
  } else if (holder.nLanePos == kUnknown) {
    contest.WithoutLanes();
  } else if (contest.RivalLooksNearer()) {
    contest.SameLaneRivalNearer();
  } else {
    contest.SameLaneRivalFarther();
  }
}

void findROIGroup(const Frame& frame, const __AD_DATA_BUS& bus) {
  // Must run first: IsEligible reads the votes that this wears down.
  for (_AD_GROUP& group : bus.Groups()) FadeFormerTarget(frame, group);
  const int slot = find_candidate_roi(frame, bus);
  _AD_GROUP* const candidate = slot == kNone ? nullptr : &bus.Groups()[slot];
  _AD_GROUP* const target = FindMainTarget(bus);

  if (target == nullptr) {
    // Lanes that have only just gone are likely to be back; until then positions are unreliable.
    const uint32_t without_lanes = frame.Since(frame.ego.nLaneFrame);
    if (candidate != nullptr && (without_lanes == 0 || without_lanes > 4)) Elect(frame, *candidate);
  } else if (candidate == nullptr) {
    CarryOnWithoutCandidate(frame, *target);
  } else if (candidate == target) {
    Confirm(frame, *target);
  } else {
    choose_best_roi(frame, *target, *candidate);
  }
}

}  // namespace qm::forward
