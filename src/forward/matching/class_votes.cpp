/*
 * Settles the class of a group from the votes of its detections over time. UpdateGroupType counts
 * the new vote, fades the counters and then applies one of two sets of rules, depending on whether
 * the group is closer than 10 m. Both weigh the car's votes against those for bus, truck and van.
 * Votes for pedestrians and riders are counted, but no rule here makes a group one of these.
 */
#include "src/forward/matching/class_votes.h"

#include <algorithm>

namespace qm::forward {
namespace {

// Both rider classes share a counter, and null marks a class that has no vote.
int32_t* VoteCounter(_AD_GROUP& group, int object_class) {
  switch (object_class) {
    case kPedestrian:
      return &group.nVotePerson;
    case kCar:
      return &group.nVoteCar;
    case kBus:
      return &group.nVoteBus;
    case kTruck:
      return &group.nVoteTruck;
    case kVan:
      return &group.nVoteVan;
    case kRider:
    case kWideRider:
      return &group.nVoteRider;
    default:
      return nullptr;
  }
}

/// Keeps a long past from outvoting the present for ever.
void FadeVotes(_AD_GROUP& group) {
  constexpr int kMaxVotes = 199;
  int32_t* const counters[] = {&group.nVotePerson, &group.nVoteRider, &group.nVoteCar,
                               &group.nVoteBus,    &group.nVoteTruck, &group.nVoteVan};
  int total = 0;
  for (const int32_t* votes : counters) total += *votes;
  if (total <= kMaxVotes) return;
  // Halving keeps the proportions apart from rounding: 150 car and 50 truck votes become 75 and
  // 25, while a single vote vanishes.
  for (int32_t* votes : counters) *votes /= 2;
}

int LargeVehicleVotes(const _AD_GROUP& group) {
  return group.nVoteBus + group.nVoteTruck + group.nVoteVan;
}

/// Close up, part of a large vehicle looks like a car, so a few votes for a large one suffice.
void ReviseNearClass(_AD_GROUP& group, int vote) {
  constexpr int kConvincing = 5;
  const int bus = group.nVoteBus, truck = group.nVoteTruck, van = group.nVoteVan;
  // Without van votes, six for bus or truck decide, however many the car has. With one to five van
  // votes the class stays as it is.
  if (van < 1) {
    if (bus > kConvincing || truck > kConvincing) group.nClass = truck < bus ? kBus : kTruck;
  } else if (van > kConvincing) {
    // Six van votes alone hold against up to 60 car votes. Beyond that the class turns to car only
    // if the present vote is for a car as well.
    if (10 * LargeVehicleVotes(group) < group.nVoteCar) {
      if (vote == kCar) group.nClass = kCar;
    } else if (van > bus && van > truck) {
      group.nClass = kVan;
    } else {
      group.nClass = bus > van && bus > truck ? kBus : kTruck;
    }
  }
}

void PromoteCarToVan(_AD_GROUP& group) {
  const int large = LargeVehicleVotes(group);
  // With five van votes, 15 car votes keep the car and 14 do not.
  if ((large <= 4 || group.nVoteCar >= 3 * large) && group.nVoteCar >= group.nVoteVan) return;
  group.nClass = kVan;
  // The limits are taken for the group as it stands, so the class must be set first.
  TakeClassSizeLimits(group);
  // A size learned within a car's range is too small for a van.
  if (group.fWidth > 1.5f && group.fWidth < 1.8f) {
    group.fWidth = group.fHeight = group.fWidthFocal = group.fHeightFocal = 0;
  }
}

void WeighVanAgainstHeavy(_AD_GROUP& group) {
  if (group.nVoteBus + group.nVoteTruck >= group.nVoteVan) {
    group.nClass = group.nVoteBus < group.nVoteTruck ? kTruck : kBus;
    return;
  }
  const ClassSize& van = SizeOfClass(kVan);
  group.nClass = kVan;
  // The van's maxima only lower the limits; tighter ones stay.
  group.nMaxHeightMm = std::min(group.nMaxHeightMm, static_cast<int32_t>(van.height.max));
  group.nMaxWidthMm = std::min(group.nMaxWidthMm, static_cast<int32_t>(van.width.max));
}

void ReviseFarClass(_AD_GROUP& group, int vote) {
  const int current = group.nClass;
  const int car = group.nVoteCar, large = LargeVehicleVotes(group);
  if (vote == kVan && current == kCar) {
    PromoteCarToVan(group);
  } else if (vote == kVan) {
    WeighVanAgainstHeavy(group);
  } else if (vote == kCar) {
    // A van gives way once cars outnumber the large votes, but a bus or truck needs ten times as
    // many: 40 against 4. At 39 the branch for heavy votes turns a car into the heavy class, so
    // the two borders meet without overlapping.
    if ((current == kVan && large < car) || (IsHeavyClass(current) && car >= 10 * large)) {
      group.nClass = kCar;
    }
  } else if (IsHeavyClass(vote)) {
    if ((current == kVan && group.nVoteVan < group.nVoteBus + group.nVoteTruck) ||
        (current == kCar && car < 10 * large)) {
      group.nClass = vote;
    }
  }
}

}  // namespace

void CastClassVote(_AD_GROUP& group, int detected_class) {
  const int object_class = get_obj_source_type(detected_class);
  int32_t* votes = VoteCounter(group, object_class);
  group.nTrackType = votes != nullptr ? GetTrackType(object_class) : kUnvotedTrack;
  if (votes != nullptr) ++*votes;
}

void UpdateGroupType(_AD_GROUP& group, int detected_class) {
  CastClassVote(group, detected_class);
  FadeVotes(group);
  if (group.fDistance < 10) {
    ReviseNearClass(group, detected_class);
  } else {
    ReviseFarClass(group, detected_class);
  }
}

}  // namespace qm::forward
