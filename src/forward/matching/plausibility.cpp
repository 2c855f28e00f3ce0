#include "src/forward/matching/plausibility.h"

#include <algorithm>
#include <optional>

#include "src/common/geometry.h"

namespace qm::forward {
namespace {

constexpr float kHorizonDistanceM = 250;
constexpr float kDrivingAboveMps = 5;

/// The size range of a class, mm. People may be children, so theirs reaches below the range from
/// which sizes are learned.
ClassSize PlausibleSize(int object_class) {
  ClassSize size = SizeOfClass(object_class);
  if (object_class == kPedestrian || object_class == kRider) {
    size.width.min = 300;
    size.height.min = 1000;
  }
  return size;
}

/// A group's box, and what it would measure if it stood on the road.
struct Subject {
  const _AD_GROUP& group;
  Box box;
  ClassSize limits;
  bool ahead;  ///< It spans the direction of travel.
  float distance_m;
  float width_mm;
  float height_mm;
};

BoxSize SizeMmAt(const Frame& frame, const Box& box, float distance_m) {
  return {1000 * box.width * distance_m / frame.FocalX(),
          1000 * box.height * distance_m / frame.FocalY()};
}

Subject Measure(const Frame& frame, const _AD_GROUP& group) {
  const Box box = frame.TailMatched(group) ? group.stTailMatchRect : group.stRect;
  const float rows = Bottom(box) - frame.ego.fVpUsedY;
  const float distance_m = rows > 0 ? frame.RowsAtOneMetre() / rows : kHorizonDistanceM;
  const BoxSize size = SizeMmAt(frame, box, distance_m);
  return {
      group,      box,        PlausibleSize(group.nClass), Spans(box, frame.VanishX()), distance_m,
      size.width, size.height};
}

bool HasPossibleShape(const Frame& frame, const Subject& s) {
  if (s.box.height > 4 * s.box.width || s.box.width > 0.7f * frame.Width()) return false;
  if (s.ahead || s.distance_m <= 10) return true;
  return s.box.width <= 0.6f * frame.Width() && (s.group.HasTail() || s.group.nClass != kCar);
}

/// A vehicle ahead that shows no rear face is believed only when it could be standing sideways.
bool FitsWithoutTail(const Frame& frame, const Subject& s) {
  const bool suspicious =
      IsVehicleClass(s.group.nClass) && frame.EgoSpeed() > kDrivingAboveMps &&
      (Spans(s.group.stDetRect, frame.VanishX()) || s.distance_m > frame.NearM() + 50);
  return !suspicious || (s.height_mm <= s.limits.height.max && s.width_mm >= 1.8f * s.height_mm &&
                         s.width_mm >= 0.8f * s.limits.width.min);
}

bool FitsFarSize(const Frame& frame, const Subject& s) {
  const bool tail = s.group.HasTail();
  const float max_width = s.limits.width.max;
  const float max_height = s.limits.height.max;
  if (s.ahead) {
    if (s.height_mm > (tail ? 1.3f : 1.2f) * max_height) return false;
    const float close_m = frame.NearM() + 5;
    if (s.group.nClass == kCar && s.distance_m < close_m &&
        s.limits.height.min > 1.1f * s.height_mm) {
      return false;
    }
    // Too narrow to be a side view, so it must be the rear, and show it.
    if (IsHeavyClass(s.group.nClass) && s.distance_m > close_m && s.width_mm < 2 * max_width) {
      return tail && s.width_mm <= max_width && s.height_mm <= 1.2f * max_height;
    }
  }
  return tail ? s.width_mm <= 1.2f * max_width && s.height_mm <= 1.2f * max_height
              : FitsWithoutTail(frame, s);
}

/// What holds on either side of the boundary between near and far.
bool FitsCloseSize(const Frame& frame, const Subject& s) {
  if (IsHeavyClass(s.group.nClass) && s.distance_m < 10) {
    return s.height_mm >= 1300 && (s.width_mm <= s.limits.width.max || s.group.HasTail());
  }
  return s.group.nClass != kPedestrian || s.distance_m >= frame.NearM() + 15 || s.height_mm >= 500;
}

bool FitsFar(const Frame& frame, const Subject& s) {
  if (!FitsFarSize(frame, s) || !FitsCloseSize(frame, s)) return false;
  if (s.distance_m > frame.NearM() + 10) return s.height_mm <= 1.35f * s.limits.height.max;
  return s.group.nClass != kWideRider || s.height_mm >= s.limits.height.min ||
         s.width_mm >= s.limits.width.min;
}

bool FitsNear(const Frame& frame, const Subject& s) {
  if (s.distance_m > frame.NearM() + 1 && s.width_mm > 1.1f * s.limits.width.max) return false;
  // Nobody appears from nowhere right before a moving vehicle; that is a reflection or an ornament.
  const Box& body = s.group.stDetRect;
  const float margin = 0.25f * body.width;
  if (s.group.nClass == kPedestrian && frame.EgoSpeed() > kDrivingAboveMps &&
      Within(frame.VanishX(), body.x - margin, Right(body) + margin)) {
    return false;
  }
  return FitsCloseSize(frame, s);
}

bool HasSteadyTail(const _AD_GROUP& group) {
  return group.nTailHitNum > 8 && 10 * group.nTailHitNum > 6 * group.nDetHitNum;
}

/// The share of the subject that another object covers, and the share that is tolerated.
struct Cover {
  float share;
  float tolerated;
};

Cover CoverByVehicle(const Subject& s, const _AD_GROUP& other) {
  const Box& theirs = other.stRect;
  if (Bottom(theirs) > Bottom(s.box) + 10) return {f_overlap_ratio(s.box, theirs), 0.45f};
  const bool slightly_larger = Within(Area(s.box), Area(theirs), 1.25f * Area(theirs));
  return {slightly_larger ? f_overlap_ratio(theirs, s.box) : f_overlap_ratio(s.box, theirs),
          s.group.nClass == kCar && IsHeavyClass(other.nClass) ? 0.4f : 0.25f};
}

/// Somebody close to the standing vehicle draws stray boxes all around. Nothing when the two are
/// not compared at all.
std::optional<Cover> CoverByPerson(const Frame& frame, const Subject& s, const _AD_GROUP& other) {
  const int frames_close = other.fDistance < frame.NearM() + 5 ? frame.ego.nStandFrames : 0;
  if (!other.IsPerson() || !IsPersonClass(s.group.nClass)) {
    if (frames_close <= 100) return std::nullopt;
    return Cover{f_overlap_ratio(s.box, other.stRect), 0.01f};
  }
  if (frames_close <= 15) return Cover{f_overlap_ratio(s.box, other.stRect), 0.35f};
  const Box surroundings = {s.box.x - frame.Width() / 8, s.box.y - 10,
                            s.box.width + frame.Width() / 4, s.box.height + 20};
  return Cover{f_overlap_ratio(surroundings, other.stRect), 0.01f};
}

/// A vehicle that stands higher in the image than another must be behind it, and be small enough.
bool IsTooLargeBehind(const Frame& frame, const Subject& s, const _AD_GROUP& other) {
  if (!IsVehicleClass(s.group.nClass) || !other.IsVehicle() ||
      Bottom(other.stRect) <= Bottom(s.box) || other.fDistance <= s.distance_m) {
    return false;
  }
  const BoxSize size = SizeMmAt(frame, s.box, other.fDistance + 2);
  return size.height > s.limits.height.max || size.width > s.limits.width.max;
}

bool ConflictsAhead(const Frame& frame, const Subject& s, const _AD_GROUP& other) {
  const std::optional<Cover> cover =
      other.IsVehicle() ? CoverByVehicle(s, other) : CoverByPerson(frame, s, other);
  if (!cover) return false;
  if (s.group.nClass == kCar && s.box.height > 1.3f * s.box.width) return true;
  if (cover->share <= 0) return IsTooLargeBehind(frame, s, other);
  const bool behind = Bottom(s.box) < Bottom(other.stRect);
  return cover->share > (behind ? 1.0f : 2.0f) * cover->tolerated ||
         (cover->share > 0.1f && other.IsVehicle() && s.box.width < 20) || s.box.x < 5 ||
         Right(s.box) > frame.Width() - 5;
}

bool ConflictsAside(const Subject& s, const _AD_GROUP& other) {
  return s.box.width < 1.5f * other.stRect.width && s.box.height < 1.5f * other.stRect.height &&
         f_overlap_ratio(s.box, other.stRect) > 0.85f;
}

bool FloatsAboveRoad(const Frame& frame, const Subject& s) {
  const float rows_above = frame.ego.fVpUsedY - Bottom(s.box);
  return rows_above > 15 || (rows_above > 5 && std::max(s.box.width, s.box.height) > 50);
}

bool ConflictsWithReported(const Frame& frame, const __AD_DATA_BUS& bus, const Subject& s) {
  const Span<_AD_GROUP> groups = bus.Groups();
  return std::any_of(groups.begin(), groups.end(), [&](const _AD_GROUP& other) {
    if (&other == &s.group || other.nHistNum <= 2 || !other.bOutput || !other.bReasonable) {
      return false;
    }
    return FloatsAboveRoad(frame, s) ||
           (s.ahead ? ConflictsAhead(frame, s, other) : ConflictsAside(s, other));
  });
}

}  // namespace

bool judge_reasonable(const Frame& frame, const __AD_DATA_BUS& bus, const _AD_GROUP& group) {
  if (!frame.Matched(group)) return false;
  const Subject subject = Measure(frame, group);
  if (!HasPossibleShape(frame, subject)) return false;
  const bool near = subject.distance_m <= frame.NearM() + 2;
  if (near && HasSteadyTail(group)) return true;
  return (near ? FitsNear(frame, subject) : FitsFar(frame, subject)) &&
         !ConflictsWithReported(frame, bus, subject);
}

}  // namespace qm::forward
