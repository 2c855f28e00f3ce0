/*
 * Ranges a group once per frame. `GetRefDist` bounds the ground distance, derives two more
 * estimates from the real size, gives one cue the weight, checks its estimate against the
 * predicted distance and smooths the result. The steps share the group's state: the newest raw
 * distance sits at `fHist[nHistNum - 1]` and must be written before smoothing, which fits a curve
 * through it. Estimates count from the camera but `fDistance` from the vehicle's front, so
 * `FrontM` is added wherever the two are compared.
 */
#include "src/forward/ranging/reference_distance.h"

#include <algorithm>
#include <cmath>

#include "src/forward/ranging/real_size.h"
#include "src/forward/ranging/series.h"
#include "src/forward/ranging/size_learning.h"
#include "src/numeric/polynomial_fit.h"

namespace qm::forward {
namespace {

constexpr float kFarthestM = 280;

// An estimate further than this from the prediction is suspect.
constexpr float kSuspectErrorM = 6;

enum class Cue { kWidth, kHeight, kGround };

bool SetWeights(_AD_GROUP& group, Cue cue) {
  // The comparisons convert to exactly 1 or 0, so one weight is set at a time and the float
  // comparison below is exact.
  const float width = cue == Cue::kWidth, height = cue == Cue::kHeight;
  const float ground = cue == Cue::kGround;
  const bool changed =
      group.fVoteWidth != width || group.fVoteHeight != height || group.fVoteGround != ground;
  group.fVoteWidth = width;
  group.fVoteHeight = height;
  group.fVoteGround = ground;
  return changed;
}

bool IsFollowed(const Frame& frame, const _AD_GROUP& group) {
  const Box& tail = group.stTailRect;
  // The tail may miss the vanishing column by its own width, but by no more than 45 px. The
  // sideways tolerance grows with distance: 1.2 m at 20 m, 1.5 m at 50 m.
  const float margin = std::min(tail.width, 45.0f);
  return group.HasTail() && Within(frame.VanishX(), tail.x - margin, Right(tail) + margin) &&
         std::fabs(group.fLateral) < 1 + 0.01f * group.fDistance;
}

Cue BestCue(const Frame& frame, const _AD_GROUP& group) {
  const float distance = group.ApparentDistance();
  const bool close = distance < frame.NearM() + 2;
  if (IsPersonClass(group.nClass)) {
    // A close person is ranged by width until a height has been stored.
    return close && group.fHeight < 0.1f ? Cue::kWidth : Cue::kHeight;
  }
  if (!IsVehicleClass(group.nClass)) return Cue::kGround;

  const bool car_sized = group.nClass == kCar || (group.nClass == kVan && group.fWidth < 2);
  // Width is left out for a crossing vehicle, because its box then spans the length. Larger
  // vehicles keep to the ground up to 50 m, car-sized ones just while close.
  if (group.IsCrossing()) return (car_sized ? close : distance < 50) ? Cue::kGround : Cue::kHeight;
  if (group.Trusts(kWidthUsable)) return Cue::kWidth;
  // A car-sized vehicle ahead in the own path is ranged by width even where the area mask does not
  // trust its width, unless it is farther off and its height is trusted.
  if (car_sized && IsFollowed(frame, group)) {
    return !close && group.Trusts(kHeightUsable) ? Cue::kHeight : Cue::kWidth;
  }
  return group.Trusts(kHeightUsable) ? Cue::kHeight : Cue::kGround;
}

// With this many samples, and for a vehicle a narrow band, the mean is taken for the real size.
constexpr int kSettledSamples = 25;

bool IsBandNarrow(const _AD_GROUP& group, int32_t band_mm) {
  return !group.IsVehicle() || band_mm <= 200;
}

float PredictedDistance(const Frame& frame, const _AD_GROUP& group) {
  // At 20 m, closing at 10 m/s over a 0.1 s step and with 2 m from camera to front, the prediction
  // is 20 - 1 + 2 = 21 m.
  return group.fDistance + frame.step_s * group.fRelSpeed + frame.FrontM();
}

float InsteadOfGround(const DistanceEstimates& d, const DistanceEstimates& error) {
  // Width replaces the ground only when it is clearly nearer the prediction: errors of 6 and 10 m
  // give 9 < 10 and pick width, errors of 7 and 10 m keep the ground.
  return 1.5f * error.by_width < error.by_ground ? d.by_width : d.by_ground;
}

float ChooseWhileYoung(const _AD_GROUP& group, const DistanceEstimates& d,
                       const DistanceEstimates& error) {
  if (group.fVoteWidth > 0) {
    if (error.by_width <= kSuspectErrorM) return d.by_width;
    // With no width samples at all, a learned height is preferred even if it is far from the
    // prediction, provided its edges are trusted.
    const bool only_height_learned = group.nWidthNum == 0 && group.nHeightNum > 2;
    if (only_height_learned || error.by_height < kSuspectErrorM) {
      return group.Trusts(kHeightUsable) ? d.by_height : d.by_width;
    }
    return error.by_ground < kSuspectErrorM && group.Trusts(kGroundUsable) ? d.by_ground
                                                                           : d.by_width;
  }
  if (group.fVoteHeight > 0) return d.by_height;
  if (error.by_ground <= kSuspectErrorM) return d.by_ground;
  if (error.by_width < kSuspectErrorM) return d.by_width;
  return error.by_height < kSuspectErrorM ? d.by_height : InsteadOfGround(d, error);
}

/// Falling back on an edge that the area mask does not trust counts as instability.
float ChooseWhenEstablished(const Frame& frame, _AD_GROUP& group, const DistanceEstimates& d,
                            const DistanceEstimates& error) {
  if (group.fVoteWidth > 0) {
    // An established group leaves its weighted cue less readily than a young one: width must be
    // off by more than 6 m and height by less than 3 m. Errors of 7 and 2.5 m switch to height, 7
    // and 4 m keep width.
    if (error.by_width <= kSuspectErrorM || 2 * error.by_height >= kSuspectErrorM) {
      return d.by_width;
    }
    if (!group.Trusts(kHeightUsable)) group.nDistUnstable += UnstableOverStep(frame, 1);
    return d.by_height;
  }
  if (group.fVoteHeight > 0) {
    if (error.by_height <= 9 || 2 * error.by_width >= kSuspectErrorM) return d.by_height;
    if (!group.Trusts(kWidthUsable)) group.nDistUnstable += UnstableOverStep(frame, 1);
    return d.by_width;
  }
  return error.by_ground > kSuspectErrorM ? InsteadOfGround(d, error) : d.by_ground;
}

DistanceBounds WidthBounds(const _AD_GROUP& group) {
  return {Frame::Metres(group.nMinDistWMm), Frame::Metres(group.nMaxDistWMm)};
}

DistanceBounds HeightBounds(const _AD_GROUP& group) {
  return {Frame::Metres(group.nMinDistHMm), Frame::Metres(group.nMaxDistHMm)};
}

float HeldNear(float distance_m, DistanceBounds bounds) {
  // An inverted band holds no distance, so it is ignored. Otherwise 10 % of slack is allowed: a
  // band of 20 to 30 m lets 18 to 33 m through.
  if (bounds.high < bounds.low) return distance_m;
  return Limit(distance_m, 0.9f * bounds.low, 1.1f * bounds.high);
}

/// A new group has no prediction to check its ground distance against, only its class's size.
float BoundWhileNew(const Frame& frame, const _AD_GROUP& group, float ground_m) {
  ground_m = std::min(ground_m, kFarthestM);
  const bool has_rear =
      group.IsVehicle() || (ground_m < frame.NearM() + 3 && frame.TailMatchedWithin(group, 2));
  if (has_rear && group.Trusts(kWidthUsable)) ground_m = HeldNear(ground_m, WidthBounds(group));
  // Height is applied last, so it prevails where the two bands disagree.
  if (group.Trusts(kHeightUsable)) ground_m = HeldNear(ground_m, HeightBounds(group));
  return ground_m;
}

bool StartedWrong(const Frame& frame, const _AD_GROUP& group, float ground_m) {
  if (group.nHistNum < 2 || group.nHistNum > 11) return false;
  const float error = std::fabs(ground_m - PredictedDistance(frame, group));
  // For an occluded group an error of more than about an eighth of the distance is enough, or a
  // tenth once it exceeds 2 m. At 15 m an error of 1.5 m passes (15 ≥ 12), while one of 1.9 m does
  // not (15 < 15.2).
  if (group.IsOccluded() && error > 1 && ground_m < error * (error > 2 ? 10.0f : 8.0f)) return true;
  // With exactly two entries a jump of more than 10 m, or of a tenth of the distance if that is
  // more, discards the older one whether or not the group is occluded.
  return group.nHistNum == 2 &&
         std::fabs(ground_m - group.fDistance) > std::max(10.0f, 0.1f * group.fDistance);
}

float BoundCrossing(const Frame& frame, _AD_GROUP& group, float ground_m) {
  if (group.nClass == kCar) {
    SetHeightDistanceBand(frame, group, VehiclePixelSize(frame, group).height);
  }
  const DistanceBounds bounds = HeightBounds(group);
  // The band is believed only when the group's last distance lies within 5 m of it. Otherwise the
  // ground distance stands.
  if (group.IsOccluded() || !Within(group.fDistance, bounds.low - 5, bounds.high + 5)) {
    return ground_m;
  }
  return std::max(std::min(ground_m, bounds.high), bounds.low);
}

DistanceBounds VehicleBounds(const Frame& frame, const _AD_GROUP& group) {
  constexpr float kMinPixels = 15;
  const BoxSize pixels = VehiclePixelSize(frame, group);
  const bool by_width = pixels.width > kMinPixels && group.Trusts(kWidthUsable);
  const bool by_height = pixels.height > kMinPixels && group.Trusts(kHeightUsable);
  const DistanceBounds width = WidthBounds(group), height = HeightBounds(group);
  if (by_width && by_height) {
    // The overlap of both bands can be empty, with `low` above `high`. `get_forward_dist_by_width`
    // then ignores the bounds, while `get_forward_dist_by_height` ends up at `low`.
    return {std::max(width.low, height.low), std::min(width.high, height.high)};
  }
  if (by_width) return width;
  return by_height ? height : DistanceBounds{};
}

void RateJitter(const Frame& frame, _AD_GROUP& group, float fitted_m, float raw_m) {
  constexpr float kNormalScatter = 0.025f;
  // Jitter 1 is a scatter of 2.5 %: a fit of 40 m against a raw 42 m is 5 % off and gives 2.
  const float jitter = std::fabs((fitted_m - raw_m) / fitted_m) / kNormalScatter;
  // A rise takes effect at once. A calm step resets both values, and anything between keeps the
  // jitter and just works off the instability. That last case returns early because the noise,
  // which depends on `fJitter`, has not changed.
  if (jitter > group.fJitter) {
    group.fJitter = jitter;
    if (jitter >= 6 && std::fabs(fitted_m - raw_m) > 1.5f)
      group.nDistUnstable += UnstableOverStep(frame, 2);
  } else if (jitter <= 1) {
    group.fJitter = 1;
    group.nDistUnstable = 0;
  } else {
    group.nDistUnstable = std::max(group.nDistUnstable - UnstableOverStep(frame, 1), 0);
    return;
  }
  group.stDistKf.Q.data[2][2] = kAccelerationNoise * group.fJitter;
}

/// Replaces the newest `window` raw distances but the first by their fit; returns the last.
float RefitHistory(_AD_GROUP& group, int window) {
  // `window` must not exceed `nHistNum` or `kHistoryCapacity`. As the fit is written back, later
  // fits run over values that are already smoothed.
  float* history = group.fHist + group.nHistNum - window;
  float times_s[kHistoryCapacity];
  EntryTimes(group, window, times_s);
  double parabola[3];
  FitParabolaOverTime(history, times_s, window, parabola);
  for (int i = 1; i < window; ++i) {
    history[i] = static_cast<float>(EvaluatePolynomial(parabola, 3, times_s[i]));
  }
  return history[window - 1];
}

}  // namespace

float get_forward_dist_by_width(const Frame& frame, _AD_GROUP& group, DistanceBounds bounds) {
  // A product this large means that the real width has been fixed, so neither samples nor bounds
  // matter any more.
  if (group.fWidthFocal >= 0.1f) return group.fWidthFocal / PixelWidth(frame, group);
  if (group.nWidthNum >= kSettledSamples) {
    // A narrow band lets the mean be stored for good; with a wide one the distance is worked out
    // anew in each call, so that further samples still count.
    return IsBandNarrow(group, group.nMaxWidthMm - group.nMinWidthMm)
               ? AchieveWorldWidth(frame, group)
               : GetDefaultDistByWidth(frame, group);
  }
  const float distance = GetDefaultDistByWidth(frame, group);
  if (group.IsOccluded() || bounds.low > bounds.high) return distance;
  return Limit(distance, bounds.low, bounds.high);
}

float get_forward_dist_by_height(const Frame& frame, _AD_GROUP& group, DistanceBounds bounds) {
  if (group.fHeightFocal >= 0.1f) {
    // A person or other object uses its filtered height once that exceeds 5 px, and its raw box
    // before.
    const bool use_filter = !group.IsVehicle() && group.stKfTailH.x[0] > 5;
    return group.fHeightFocal /
           (use_filter ? group.stKfTailH.x[0] : VehiclePixelSize(frame, group).height);
  }
  if (group.nHeightNum >= kSettledSamples) {
    return IsBandNarrow(group, group.nMaxHeightMm - group.nMinHeightMm)
               ? AchieveWorldHeight(frame, group)
               : GetDefaultDistByHeight(frame, group);
  }
  const float distance = GetDefaultDistByHeight(frame, group);
  return group.IsOccluded() ? distance : std::max(bounds.low, std::min(bounds.high, distance));
}

bool getAreaVoteWeights(const Frame& frame, _AD_GROUP& group) {
  return SetWeights(group, BestCue(frame, group));
}

float choose_rational_dist(const Frame& frame, const DistanceEstimates& estimates,
                           _AD_GROUP& group) {
  const float predicted = PredictedDistance(frame, group);
  const DistanceEstimates error = {std::fabs(estimates.by_width - predicted),
                                   std::fabs(estimates.by_height - predicted),
                                   std::fabs(estimates.by_ground - predicted)};
  const bool young = group.nHistNum < 26;
  // With the ground contact out of sight there is no other estimate to turn to.
  if (!young && group.fVoteWidth > 0 && group.fDistance < frame.NearM()) return estimates.by_width;
  return Limit(young ? ChooseWhileYoung(group, estimates, error)
                     : ChooseWhenEstablished(frame, group, estimates, error),
               1, kFarthestM);
}

float smooth_group_dist(const Frame& frame, _AD_GROUP& group, float raw_m) {
  // Near objects use at most the 25 newest entries, so that older motion does not bend the fit.
  // Farther ones use all but the two oldest. Smoothing therefore starts at 13 entries when near
  // and at 15 beyond.
  const int window = group.fDistance < 15 ? std::min(group.nHistNum, 25) : group.nHistNum - 2;
  if (window <= 12) return raw_m;
  const float fitted_m = RefitHistory(group, window);

  const float last_m = group.fDistance + frame.FrontM();
  // The fit is dropped when it strays from the last distance by more than the gate and by more
  // than the raw value does. The history has been rewritten by then and stays so.
  if (std::fabs(fitted_m - last_m) > std::max(DistanceGate(frame), std::fabs(raw_m - last_m))) {
    return raw_m;
  }
  RateJitter(frame, group, fitted_m, raw_m);

  const float tolerance = group.IsPerson() ? 0.04f : 0.02f;
  const float difference = std::fabs((fitted_m - raw_m) / fitted_m);
  // The negated comparison also sends a NaN difference to the raw value. For a vehicle fitted at
  // 50 m, a raw 50.4 m (0.8 %) returns 50 m, a raw 50.8 m (1.6 %) blends to 50.2 m, and a raw 51.5
  // m is returned as it is.
  if (std::fabs(fitted_m - raw_m) >= 10 || !(difference < tolerance)) return raw_m;
  return difference < 0.5f * tolerance ? fitted_m : 0.25f * raw_m + 0.75f * fitted_m;
}

float GetRefDist(const Frame& frame, _AD_GROUP& group) {
  float ground_m = group.ApparentDistance();
  if (group.nHistNum <= 6) {
    ground_m = BoundWhileNew(frame, group, ground_m);
    // The group needs at least one history entry here, since the newest is overwritten with the
    // bounded value.
    group.fHist[group.nHistNum - 1] = ground_m;
  }
  // This can lower `nHistNum`, so the code below reads the count again and does not keep an index
  // from before.
  if (StartedWrong(frame, group, ground_m)) shrink_group(group, 1);

  DistanceBounds bounds;
  if (group.IsCrossing()) {
    ground_m = BoundCrossing(frame, group, ground_m);
  } else if (!group.IsPerson()) {
    // A person at close range, like a crossing object, keeps the default bounds, which are wide
    // open.
    bounds = VehicleBounds(frame, group);
  } else if (ground_m > frame.NearM() + 3) {
    bounds = HeightBounds(group);
    ground_m = Limit(ground_m, bounds.low, bounds.high);
  }
  if (group.nHistNum <= 2) {
    SetWeights(group, Cue::kGround);
    return ground_m;
  }

  // The estimates come before the weights because they may store `fWidth` and `fHeight`, which
  // `BestCue` reads.
  const DistanceEstimates estimates = {get_forward_dist_by_width(frame, group, bounds),
                                       get_forward_dist_by_height(frame, group, bounds), ground_m};
  getAreaVoteWeights(frame, group);
  const float chosen_m = choose_rational_dist(frame, estimates, group);
  group.fHist[group.nHistNum - 1] = chosen_m;
  // Smoothed whatever the own speed reads: the history is the image's own measure of the scene,
  // and a speed sensor that reads 0 while the vehicle moves must not change how it is ranged.
  return smooth_group_dist(frame, group, chosen_m);
}

}  // namespace qm::forward
