#include "src/forward/matching/gap_carry.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "src/forward/core/object_class.h"
#include "src/forward/matching/pairing.h"
#include "src/forward/warn/warn_decisions.h"

namespace qm::forward {
namespace {

/// The lateral speed that the tracking believes of a vehicle that does not cross the road, m/s:
/// its filter follows no faster sideways motion.
constexpr float kTrustedLateralSpeedMps = 1;

/// The relative acceleration that the tracking believes, m/s²: its distance filter's is held to
/// this, about half the gravity's, which a hard braking reaches.
constexpr float kTrustedAccelerationMps2 = 5;

/// What one detection's box and the distance read from it may be off besides the motion, m: the
/// same half metre by which the distance filter lets a measurement stray beyond its speed's band.
constexpr float kSingleReadingDoubtM = 0.5f;

/// How far the closing speed that the tracking holds of a steady vehicle may lie from the mean one
/// that its box reads, m/s: the tracked speed is fitted over a window of history and filtered.
constexpr float kCarriedSpeedDoubtMps = 1;

/// A vehicle's width and height scale alike with its distance. The box of a detection whose
/// proportions differ from the track's by more than the group box believes of a height in one step
/// is another object.
constexpr float kLargestProportionChange = 1.35f;

/// Whether the group may be followed across the gap: a vehicle whose closing speed has been
/// measured, so that its motion over the gap can be predicted.
bool IsCarriable(const _AD_GROUP& group) {
  return group.IsVehicle() && HasHistoryOf(group, kFewestForSpeed) && group.stRect.height > 1 &&
         group.stRect.width > 1 && group.fDistance > 0;
}

/// The lateral offset of the box's middle from the camera's axis, m, for a box whose object is
/// `camera_distance_m` from the camera.
float LateralOfMiddle(const Frame& frame, const Box& box, float camera_distance_m) {
  return (CenterX(box) - frame.VanishX()) * camera_distance_m / frame.FocalX();
}

struct Fit {
  float error;  ///< The larger of the distance's and the lateral offset's, in their doubts.
  float distance_m;
};

/// How well a detection shows the group where the prediction puts it; `error` above 1 is no fit.
std::optional<Fit> FitOf(const Frame& frame, const _AD_GROUP& group,
                         const CarriedPrediction& prediction, const Box& box) {
  const Box& last = group.stRect;
  if (!(box.height > 1 && box.width > 1)) return std::nullopt;
  const float scale = box.height / last.height;
  if (SizeRatio(box.width / last.width, scale) > kLargestProportionChange) return std::nullopt;
  const float camera_m = (group.fDistance + frame.FrontM()) / scale;
  const float distance_m = camera_m - frame.FrontM();
  const float distance_error =
      std::fabs(distance_m - prediction.distance_m) / prediction.distance_doubt_m;
  const float lateral_error =
      std::fabs(LateralOfMiddle(frame, box, camera_m) - prediction.lateral_m) /
      prediction.lateral_doubt_m;
  return Fit{std::max(distance_error, lateral_error), distance_m};
}

/// Moves the group's state to the frame after the gap as the detection `box` at `distance_m`
/// shows it. The distances kept are moved by what the prediction missed, so that the history
/// runs on into the new reading at the closing speed measured before the gap: a gap that lasted
/// longer or shorter than the clock counted it makes no speed.
void Carry(const Frame& frame, _AD_GROUP& group, const Box& box, float distance_m) {
  const float shift_m = distance_m - (group.fDistance + frame.step_s * group.fRelSpeed);
  group.fDistance += shift_m;
  for (int i = 0; i < group.nHistNum; ++i) {
    group.stDispHist[i].forward += shift_m;
    group.fHist[i] += shift_m;
  }
  QmKalman3DState& filter = group.stDistKf;
  const float filter_predicted =
      filter.pos + frame.step_s * filter.vel + 0.5f * frame.step_s * frame.step_s * filter.acc;
  filter.pos += distance_m - filter_predicted;

  const Box last = group.stRect;
  const float scale = box.height / last.height;
  if (group.HasTail()) {
    const Box tail = group.stTailRect;
    group.stTailRect = {box.x + (tail.x - last.x) * scale, box.y + (tail.y - last.y) * scale,
                        tail.width * scale, tail.height * scale};
    group.stKfTailW.x[0] *= scale;
    group.stKfTailH.x[0] *= scale;
    group.stKfTailW.x[1] = group.stKfTailH.x[1] = 0;
  }
  group.llCarriedAtMs = frame.time_ms;
  group.fCarriedCameraM = distance_m + frame.FrontM();
  group.fCarriedHeightPx = box.height;
  group.stRect = group.stPredRect = box;
  const float sides[] = {box.x, box.y, box.width, box.height};
  QmKalman2DState* const box_filters[] = {&group.stKfX, &group.stKfY, &group.stKfW, &group.stKfH};
  for (int i = 0; i < 4; ++i) {
    box_filters[i]->x[0] = sides[i];
    box_filters[i]->x[1] = 0;
  }
  // The box's growth before the gap says nothing of its growth after it.
  group.fScaleRef = 0;
  group.nTtcSampleNum = 0;
  group.bScaleTtcValid = false;
}

}  // namespace

CarriedPrediction PredictOverGap(const Frame& frame, const _AD_GROUP& group, float step_s) {
  const float distance_m = group.fDistance + step_s * group.fRelSpeed;
  const float last_camera_m = group.fDistance + frame.FrontM();
  // Over the gap the vehicle may have braked or sped up as hard as the tracking believes of any
  // relative acceleration, and moved sideways as fast as it believes of any lateral motion: the
  // prediction's doubt grows with the gap. A vehicle that another took the place of within these
  // bounds cannot be told from it in one frame.
  return {distance_m, 0.5f * kTrustedAccelerationMps2 * step_s * step_s + kSingleReadingDoubtM,
          LateralOfMiddle(frame, group.stRect, last_camera_m) + step_s * group.fLateralSpeed,
          kTrustedLateralSpeedMps * step_s + kSingleReadingDoubtM};
}

bool IsOnProbation(const _AD_GROUP& group) { return group.llCarriedAtMs != 0; }

namespace {

/// The first frames that measure a speed of their own since the gap, s, to within half a step of
/// the pace's jitter.
constexpr float kFirstCheckS = (kFewestForSpeed - 1.5f) * kTrackingStepS;

/// A speed read from two box readings, each off by up to `kSingleReadingDoubtM`, is off by up to
/// twice that over the time between them, m/s.
float ReadingDoubtMps(float since_s) { return 2 * kSingleReadingDoubtM / since_s; }

/// The mean closing speed since the gap that the box alone reads, m/s, from the ratio of the last
/// detection's height to the one the track was carried onto.
struct BoxReading {
  float since_s;
  float mean_mps;
};
std::optional<BoxReading> ReadSinceGap(const _AD_GROUP& group) {
  const float since_s =
      static_cast<float>(static_cast<double>(group.llLastDetTimeMs - group.llCarriedAtMs) / 1000);
  if (!IsOnProbation(group) || since_s < kFirstCheckS || !(group.stDetRect.height > 1)) {
    return std::nullopt;
  }
  const float camera_m = group.fCarriedCameraM * group.fCarriedHeightPx / group.stDetRect.height;
  return BoxReading{since_s, (camera_m - group.fCarriedCameraM) / since_s};
}

}  // namespace

std::optional<float> SpeedToWarnOn(const _AD_GROUP& group) {
  if (!IsOnProbation(group)) return group.fRelSpeed;
  const std::optional<BoxReading> reading = ReadSinceGap(group);
  if (!reading) return std::nullopt;
  // Whichever vehicle the box shows, its mean closing speed since the gap lies within the reading's
  // doubt of what the box reads; its speed now may have drawn away from that mean by half what it
  // changed since, which the confirmation's 1 m/s allows for a change of 2 m/s (speeding up by
  // 4 m/s² over the first 0.5 s). The slowest closing within those, and no faster than the
  // history carried across the gap says, is no faster than the vehicle's own: a time to collision
  // from it is never shorter than the vehicle's, whichever vehicle took the place of the one
  // carried, so a warning may rest on it before the track is confirmed.
  const float slowest_mps =
      reading->mean_mps + ReadingDoubtMps(reading->since_s) + kCarriedSpeedDoubtMps;
  return std::max(group.fRelSpeed, slowest_mps);
}

void ConfirmCarriedTracks(const __AD_DATA_BUS& bus) {
  // The track is confirmed no sooner than the reading's doubt has shrunk to the tracked speed's
  // own, so that the speed a warning rests on is off by no more than twice that.
  constexpr float kConfirmedAfterS = 2 * kSingleReadingDoubtM / kCarriedSpeedDoubtMps;
  // A track whose speed still disagrees when twice that has passed is not the vehicle carried, or
  // is one that braked or sped up during the gap: it starts afresh, and is warned of later.
  constexpr float kGivenUpAfterS = 2 * kConfirmedAfterS;
  __INNER_PARA& para = *bus.pInnerPara;
  _AD_GROUP* const groups = bus.pInnerData->pGroups;
  bool dropped = false, main_target_dropped = false;
  for (int slot = 0; slot < para.nGroupNum;) {
    _AD_GROUP& group = groups[slot];
    const std::optional<BoxReading> reading = ReadSinceGap(group);
    if (!reading) {
      ++slot;
      continue;
    }
    // The tracked speed, whose history runs from before the gap, must agree with the box's within
    // the doubt of the two: another vehicle that took the place of the one carried may close at
    // any speed, and what a vehicle could have done over the gap is no bound on it.
    const float doubt_mps = ReadingDoubtMps(reading->since_s) + kCarriedSpeedDoubtMps;
    const bool agrees = std::fabs(reading->mean_mps - group.fRelSpeed) <= doubt_mps;
    if (agrees || reading->since_s < kGivenUpAfterS) {
      if (agrees && reading->since_s >= kConfirmedAfterS) group.llCarriedAtMs = 0;
      ++slot;
      continue;
    }
    // Another vehicle took the place of the one carried, or it changed its speed: it starts afresh
    // from its next frame.
    dropped = true;
    main_target_dropped = main_target_dropped || group.bMainTarget;
    if (slot != --para.nGroupNum) group = groups[para.nGroupNum];
    groups[para.nGroupNum].nId = kNone;
  }
  // The reference indexes name slots, which have moved.
  if (dropped) para.nLeftRefIndex = para.nRoiRefIndex = para.nRightRefIndex = kNone;
  if (main_target_dropped) QmForgetTargets();
}

void CarryTracksAcrossGap(const Frame& frame, const __AD_DATA_BUS& bus, const _QM_PARAS& input) {
  __INNER_PARA& para = *bus.pInnerPara;
  _AD_GROUP* const groups = bus.pInnerData->pGroups;
  const int detections = std::clamp(input.nObjectNum, 0, kMaxPairs);
  bool taken[kMaxPairs] = {};

  // The nearest vehicles first: they are the ones warned of.
  int order[kMaxGroups];
  const int count = para.nGroupNum;
  for (int i = 0; i < count; ++i) order[i] = i;
  std::sort(order, order + count,
            [&](int a, int b) { return groups[a].fDistance < groups[b].fDistance; });
  bool carried[kMaxGroups] = {};
  for (int k = 0; k < count; ++k) {
    _AD_GROUP& group = groups[order[k]];
    if (!IsCarriable(group)) continue;
    const CarriedPrediction prediction = PredictOverGap(frame, group, frame.step_s);
    if (prediction.distance_m <= 0) continue;
    int best = kNone;
    Fit best_fit{};
    for (int d = 0; d < detections; ++d) {
      const _QM_ALGINPUTOBJECT& detection = input.mDetectArrObj[d];
      if (taken[d] || detection.nSkip == 1 || !IsVehicleClass(detection.nClass)) continue;
      const std::optional<Fit> fit = FitOf(frame, group, prediction, BoxOf(detection));
      if (fit && fit->error <= 1 && (best == kNone || fit->error < best_fit.error)) {
        best = d;
        best_fit = *fit;
      }
    }
    if (best == kNone) continue;
    taken[best] = true;
    carried[order[k]] = true;
    Carry(frame, group, BoxOf(input.mDetectArrObj[best]), best_fit.distance_m);
  }

  bool main_target_carried = false;
  int kept = 0;
  for (int slot = 0; slot < count; ++slot) {
    if (!carried[slot]) continue;
    main_target_carried = main_target_carried || groups[slot].bMainTarget;
    if (slot != kept) std::swap(groups[slot], groups[kept]);
    ++kept;
  }
  for (int slot = kept; slot < count; ++slot) groups[slot].nId = kNone;
  para.nGroupNum = kept;
  para.nTrackNum = para.nMarkGroupNum = 0;
  for (int slot = 0; slot < kept; ++slot) groups[slot].nTrackNum = 0;
  para.nLeftRefIndex = para.nRoiRefIndex = para.nRightRefIndex = kNone;
  if (!main_target_carried) QmForgetTargets();
}

}  // namespace qm::forward
