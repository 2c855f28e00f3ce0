/*
 * Estimates a group's distance from where its box meets the road, and judges which of width,
 * height and ground contact can be believed. GetCalDist drives it: the ground distance comes
 * first, then a bit mask of usable measures chosen by class, direction and visibility. Only when
 * the ground contact is missing does a size-based estimate follow, picked according to that mask.
 * An estimate of 0 stands for none.
 */
#include "src/forward/ranging/ground_distance.h"

#include <algorithm>
#include <cmath>

#include "src/common/ground_plane.h"
#include "src/common/numeric_cast.h"
#include "src/forward/ranging/real_size.h"

namespace qm::forward {
namespace {

constexpr int kNothingUsable = 0;
constexpr int kHeightAndGround = kHeightUsable | kGroundUsable;
constexpr int kAllUsable = kWidthUsable | kHeightAndGround;

/// The box's bottom is at or just above the image's.
bool IsClose(const Frame& frame, float distance_m) { return distance_m < frame.NearM() + 2; }

// An empty box fails whatever its position.
bool ClearOfSides(const Frame& frame, const Box& box, float margin_px) {
  return box.width > 0 && box.x > margin_px && Right(box) < frame.Width() - margin_px;
}

int PedestrianMask(const Frame& frame, const _AD_GROUP& group) {
  const float distance = group.ApparentDistance();
  // Feet also count as hidden a little farther out, when the distance by width does not exceed the
  // apparent one by at least 2 m. Width is then the one measure left that does not need the feet.
  const bool feet_hidden =
      IsClose(frame, distance) ||
      (distance < frame.NearM() + 5 && GetDefaultDistByWidth(frame, group) < distance + 2);
  return feet_hidden ? kWidthUsable : kAllUsable;
}

/// A rider's width depends on the direction of the ride, and serves only close up.
int RiderMask(const Frame& frame, const _AD_GROUP& group) {
  const float distance = group.ApparentDistance();
  if (IsClose(frame, distance)) return kWidthUsable;
  // The condition groups as crossing or near, so either one admits the width as well.
  return group.IsCrossing() || distance < frame.NearM() + 4 ? kAllUsable : kHeightAndGround;
}

/// A crossing vehicle shows its length, never its width.
int CrossingVehicleMask(const Frame& frame, const _AD_GROUP& group) {
  const float distance = group.ApparentDistance();
  if (group.nClass == kCar) return IsClose(frame, distance) ? kNothingUsable : kHeightAndGround;
  if (group.nClass == kVan) return distance < 30 ? kGroundUsable : kHeightAndGround;
  if (distance < 50) return kGroundUsable;
  // A box starting within the top 10 rows may be cut there, which rules out its height.
  return group.stRect.y > 10 ? kHeightAndGround : kNothingUsable;
}

int CloseCarMask(const Frame& frame, const _AD_GROUP& group) {
  const Box& tail = group.stTailRect;
  // The tail counts as partly seen when it is taller than wide and the body is over a third wider.
  // A body of 200 with a tail of 140 by 150 qualifies, as 200 exceeds 186.2, and the width is
  // dropped.
  const bool tail_partial = group.stRect.width > 1.33f * tail.width && tail.width < tail.height;
  const bool bottom_visible = Bottom(group.stRect) + 25 < frame.Height();
  return (tail_partial ? 0 : kWidthUsable) | (bottom_visible ? kHeightUsable : 0);
}

// The tests run from the best evidence down. A tail found lately and clear of the sides decides
// alone; next, a near car with a long record of tail matches keeps its sizes but not the ground;
// then a whole box clear of the sides gives height and ground, even when occluded.
int CarMask(const Frame& frame, const _AD_GROUP& group) {
  if (frame.TailMatchedWithin(group, 8) && ClearOfSides(frame, group.stTailRect, 15)) {
    if (IsClose(frame, group.ApparentDistance())) return CloseCarMask(frame, group);
    return group.IsOccluded() ? kNothingUsable : kAllUsable;
  }
  if (group.nTailHitNum > 10 && IsClose(frame, group.fDistance)) {
    return kWidthUsable | kHeightUsable;
  }
  if (ClearOfSides(frame, group.stRect, 10)) return kHeightAndGround;
  if (group.IsOccluded()) return kNothingUsable;
  return group.HasTail() && group.Trusts(kHeightUsable) ? kHeightAndGround : kGroundUsable;
}

/// Close up a large vehicle overflows the image; only the width of one dead ahead is left.
int CloseLargeVehicleMask(const Frame& frame, const _AD_GROUP& group) {
  const Box& tail = group.stTailRect;
  const bool dead_ahead = tail.x + 10 < frame.VanishX() && frame.VanishX() < Right(tail) - 10;
  return group.HasTail() && dead_ahead ? kWidthUsable : kNothingUsable;
}

int HeavyVehicleMask(const Frame& frame, const _AD_GROUP& group) {
  const Box& tail = group.stTailRect;
  if (group.HasTail() && ClearOfSides(frame, tail, 15)) {
    // A tail starting in the top 15 rows may be cut above, so its height is left out while width
    // and ground remain.
    return tail.y > 15 ? kAllUsable : kWidthUsable | kGroundUsable;
  }
  if (tail.y > 10) {
    const bool whole = frame.TailMatched(group) && tail.x > 40 && Right(tail) < frame.Width();
    return whole ? kAllUsable : kHeightAndGround;
  }
  if (group.nTailHitNum > 10 && group.bScaleValid) return kWidthUsable;
  return group.fCalDist > frame.NearM() + 3 ? kGroundUsable : kNothingUsable;
}

int VanMask(const Frame& frame, const _AD_GROUP& group) {
  if (!group.HasTail()) return kNothingUsable;
  if (group.ApparentDistance() > 40 || ClearOfSides(frame, group.stTailRect, 10)) return kAllUsable;
  // Too near a side for the test above, the van still yields width and ground if its tail is
  // roughly centred on the vanishing column and its lateral offset is under 1.5 m.
  if (std::fabs(CenterX(group.stTailRect) - frame.VanishX()) < 120 &&
      std::fabs(group.fLateral) < 1.5f) {
    return kWidthUsable | kGroundUsable;
  }
  return group.nTailHitNum > 10 && IsClose(frame, group.fDistance) ? kWidthUsable : kNothingUsable;
}

// Without a current tail match or valid scale, the body's width stands in for the tail's, but only
// where the body can pass for a rear. A width focal of at least 1 is divided by the pixels: 1800
// over 60 gives 30. Below 1 the default width is used.
float EvaluateByWidth(const Frame& frame, const _AD_GROUP& group) {
  const Box& box = group.stRect;
  float pixels = group.stKfTailW.x[0];
  if (!frame.TailMatched(group) && !group.bScaleValid) {
    const bool body_is_rear =
        (group.nClass == kCar && box.height < 1.3f * box.width) || Spans(box, frame.VanishX());
    if (!group.HasTail() || !body_is_rear) return 0;
    pixels = group.stKfW.x[0];
  }
  if (group.fWidthFocal >= 1) return group.fWidthFocal / pixels;
  const float distance = GetDefaultDistByWidth(frame, group) - frame.FrontM();
  return group.IsOccluded() ? std::min(distance, 150.0f) : distance;
}

float EvaluateByHeight(const Frame& frame, const _AD_GROUP& group) {
  if (group.fHeightFocal < 1) return GetDefaultDistByHeight(frame, group);
  // A filtered height under one pixel would blow up the quotient, so the raw box height replaces
  // it.
  return group.fHeightFocal / (group.stKfH.x[0] < 1 ? group.stRect.height : group.stKfH.x[0]);
}

/// The box's bottom is cut by the image's border, or too near the horizon to give a distance.
bool LacksGroundContact(const Frame& frame, const _AD_GROUP& group) {
  const float bottom = std::trunc(Bottom(group.stRect));
  const bool cut_below = bottom + 9 >= frame.Height();
  // Well below the horizon, contact is missing only if the box ends within 9 rows of the lower
  // border and some measure is usable. Nearer the horizon it is missing, except for a person whose
  // box is cut below or starts in the top 5 rows.
  if (bottom >= std::trunc(frame.ego.fVpUsedY + 5)) return cut_below && group.nDistFlags != 0;
  return !(group.IsPerson() && (cut_below || group.stRect.y < 5));
}

}  // namespace

// Working-image pixels are doubled for the ground transform: column 320, row 200 is looked up at
// 640, 400.
GroundVector RoadPointAt(float column, float row) {
  _QM_FLOAT_POINT ground_mm;
  qmTransImage2Ground({SaturateCast(2 * column), SaturateCast(2 * row)}, &ground_mm);
  return {ground_mm.x * kMetresPerMm, ground_mm.y * kMetresPerMm};
}

float read_cali_dist(const Frame& frame, const _AD_GROUP& group) {
  const float highest_row = static_cast<float>(frame.settings.ptVanishing.y) + 3;
  // The row stays at least 3 below the configured vanishing point, where the road distance would
  // grow without bound. That limit is applied last and wins over the lower border.
  const float row = std::max(std::min(frame.Height() - 1, Bottom(group.stRect)), highest_row);
  return std::min(RoadPointAt(CenterX(group.stRect), row).forward - frame.FrontM(), 250.0f);
}

// On a flat road, distance is inversely proportional to the rows between horizon and contact: 600
// rows at one metre and a box ending 20 below the horizon give 30 m. The calibrated value stays if
// the vanishing point is outside the image or the box does not end below it, which also rules out
// a zero divisor.
float AjustCaliDist(const Frame& frame, const _AD_GROUP& group, float calibrated_m) {
  const float x = frame.ego.fVpUsedX, y = frame.ego.fVpUsedY;
  const float bottom =
      Bottom(group.IsVehicle() && group.HasTail() ? group.stTailRect : group.stRect);
  const bool usable = x > 0 && x < frame.Width() && y > 0 && y < frame.Height() && bottom > y;
  return usable ? frame.RowsAtOneMetre() / (bottom - y) : calibrated_m;
}

// Order matters: pedestrians are taken out before the other person classes, and crossing vehicles
// before any rule that relies on a visible rear. Cars have their own close-range rule, so the
// large-vehicle one is reached by the remaining classes alone.
int JudgeValidLocazationArea(const Frame& frame, const _AD_GROUP& group) {
  if (group.nClass == kPedestrian) return PedestrianMask(frame, group);
  if (IsPersonClass(group.nClass)) return RiderMask(frame, group);
  if (!IsVehicleClass(group.nClass)) return kNothingUsable;
  if (group.IsCrossing()) return CrossingVehicleMask(frame, group);
  if (group.nClass == kCar) return CarMask(frame, group);
  if (IsClose(frame, group.ApparentDistance())) return CloseLargeVehicleMask(frame, group);
  return group.nClass == kVan ? VanMask(frame, group) : HeavyVehicleMask(frame, group);
}

// People are measured by height first, vehicles by width first. A mask with ground alone yields 0,
// as no size can be trusted.
float get_evaluate_dist(const Frame& frame, const _AD_GROUP& group) {
  if (group.IsPerson()) {
    if (group.Trusts(kHeightUsable)) return GetDefaultDistByHeight(frame, group);
    if (group.Trusts(kWidthUsable)) return GetDefaultDistByWidth(frame, group);
  } else if (group.IsVehicle()) {
    if (group.Trusts(kWidthUsable)) return EvaluateByWidth(frame, group);
    if (group.Trusts(kHeightUsable)) return EvaluateByHeight(frame, group);
  }
  return 0;
}

float GetCalDist(const Frame& frame, _AD_GROUP& group) {
  // The front offset removed by read_cali_dist is added back here. This value must be set before
  // the mask, which reads fCalDist for heavy vehicles, and the mask before the contact test, which
  // reads nDistFlags.
  group.fCalDist = AjustCaliDist(frame, group, read_cali_dist(frame, group) + frame.FrontM());
  group.nDistFlags = JudgeValidLocazationArea(frame, group);
  group.fEvalDist = LacksGroundContact(frame, group) ? get_evaluate_dist(frame, group) : 0;
  return group.fCalDist;
}

}  // namespace qm::forward
