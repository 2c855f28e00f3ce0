#include "src/forward/ranging/relative_speed.h"

#include <algorithm>
#include <cmath>

#include "src/common/geometry.h"
#include "src/common/numeric_cast.h"
#include "src/forward/ranging/real_size.h"
#include "src/forward/ranging/series.h"

namespace qm::forward {
namespace {

constexpr float kMovingAboveMps = 0.1f;

// The scale filter is stepped only this often, so that the growth rises above the pixel noise.
constexpr int kFramesPerScaleStep = 3;

float DistanceAgo(const _AD_GROUP& group, int frames) {
  return group.stDispHist[group.nHistNum - 1 - frames].forward;
}

/// The frames to look back over: more for a far object, whose distance is noisier. A far one's
/// window is its headway, in the entries that its history holds for that time.
int SpeedWindow(const Frame& frame, const _AD_GROUP& group) {
  int window = 83;
  if (frame.EgoSpeed() > kMovingAboveMps && group.nTailHitNum > 1) {
    const float step_s = MeanStepS(group, std::min(group.nHistNum - 1, kRecentSamples));
    window = std::clamp(SaturateCast(group.fDistance / frame.EgoSpeed() / step_s), 15, 101);
  }
  if (group.fDistance < 70) window = std::min(window, 19);
  return std::min(window, group.nHistNum - 2);
}

/// The changes over two steps, each brought to two mean steps of the window, so that a step of
/// another length (a lost frame, a gap) counts at its own length.
float MedianSpeed(const _AD_GROUP& group, int window) {
  const float step_s = MeanStepS(group, window + 1);
  float changes[kHistoryCapacity] = {};
  for (int i = 0; i < window; ++i) {
    const float span_s = SecondsOver(group, i + 2) - SecondsOver(group, i);
    const float change = DistanceAgo(group, i) - DistanceAgo(group, i + 2);
    changes[i] = span_s > 0 ? change * (2 * step_s / span_s) : 0;
  }
  return findMidShift(window, changes) * 0.5f / step_s;
}

/// Spans two steps fewer than it divides by, which holds the speed of a young object low.
float DampedMeanSpeed(const _AD_GROUP& group, int window) {
  if (window <= 2) return 0;
  const float step_s = SecondsOver(group, window - 2) / static_cast<float>(window - 2);
  if (!(step_s > 0)) return 0;
  return (DistanceAgo(group, 0) - DistanceAgo(group, window - 2)) /
         (step_s * static_cast<float>(window));
}

/// The slope of a parabola at the newest entry, unless the parabola bends too much to be believed.
float FittedSpeed(_AD_GROUP& group, int window) {
  const int count = group.fDistance < 30 ? 15 : window;
  float distances[kHistoryCapacity] = {};
  for (int i = 0; i < count; ++i) distances[i] = DistanceAgo(group, count - 1 - i);
  float times_s[kHistoryCapacity];
  EntryTimes(group, count, times_s);
  FitParabolaOverTime(distances, times_s, count, group.dVeloFit);
  if (group.fDistance >= 90 || std::fabs(group.dVeloFit[2]) > 0.5) {
    return MedianSpeed(group, window);
  }
  return static_cast<float>(group.dVeloFit[1] + 2 * group.dVeloFit[2] * times_s[count - 1]);
}

void StartScaleFilter(const Frame& frame, _AD_GROUP& group) {
  constexpr double kProcessNoise[3][3] = {{3.359198866526292e-05, 0, 0.00031103691972627105},
                                          {0, 0.0017279828187043045, 0.0072f},
                                          {0.00031103691972627105, 0.0072f, 0.04f}};
  const float camera_distance_m = group.fDistance + frame.FrontM();
  group.fScaleRef = frame.FocalX() * get_group_width(group);
  group.fScaleWidth = group.fScaleRef / camera_distance_m;
  group.nScaleStep = 0;
  group.fScaleSinceS = 0;
  StartFilter(group.stScaleKf, camera_distance_m, group.fRelSpeed,
              kFramesPerScaleStep * kTrackingStepS);
  group.stScaleKf.R = 0.19999998f;
  for (int row = 0; row < 3; ++row) std::copy_n(kProcessNoise[row], 3, group.stScaleKf.Q.data[row]);
}

float StepScaleFilter(const Frame& frame, _AD_GROUP& group) {
  group.fScaleWidth *= group.stKfScale.x[0];
  group.fScaleRef = frame.FocalX() * get_group_width(group);
  group.fScaleSinceS += frame.step_s;
  if (++group.nScaleStep == kFramesPerScaleStep) {
    FilterOverStep(group.stScaleKf, group.fScaleRef / group.fScaleWidth, group.fScaleSinceS,
                   kFramesPerScaleStep * kTrackingStepS);
    group.fScaleWidth = group.stKfTailW.x[0];
    group.nScaleStep = 0;
    group.fScaleSinceS = 0;
  }
  return group.stScaleKf.vel + group.fScaleSinceS * group.stScaleKf.acc;
}

bool StandsStill(const Frame& frame, const _AD_GROUP& group) {
  const float own = frame.EgoSpeed();
  const float speed = std::fabs(own + group.fRelSpeed);
  if (std::fabs(own) > 10) return speed < std::max(1.5f, 0.1f * own);
  if (std::fabs(own) > 2) return speed < std::max(1.0f, 0.2f * own);
  const bool stood_close_by = own < 2 && group.fDistance < 8 && group.nStaticNum > 0;
  return std::fabs(group.fLateralSpeed) < 1 && speed < (stood_close_by ? 2.0f : 1.0f);
}

}  // namespace

float QmGetRefVeloFromDist(const Frame& frame, _AD_GROUP& group) {
  // Seen from a standstill, a vehicle without a tail is cross traffic.
  const bool cross_traffic =
      frame.EgoSpeed() <= kMovingAboveMps && group.IsVehicle() && group.nTailHitNum <= 1;
  if (group.nHistNum <= 2 || cross_traffic) return 0;
  const int window = SpeedWindow(frame, group);
  if (group.nHistNum > 14) return FittedSpeed(group, window);
  const float mean = DampedMeanSpeed(group, window);
  const float median = MedianSpeed(group, window);
  return std::fabs(mean - group.fRelSpeed) <= std::fabs(median - group.fRelSpeed) ? mean : median;
}

float ComputeRefVelo(const Frame& frame, _AD_GROUP& group) {
  if (group.nHistNum == 1) return 0;
  if (group.IsPerson()) return group.stDistKf.vel;
  if (!group.bScaleValid) {
    group.fScaleRef = 0;
    return group.fDistVelo;
  }
  if (group.fScaleRef < 0.1f || std::fabs(group.stScaleKf.acc) > 10) {
    if (group.HasTail() && group.stTailRect.width >= 25) StartScaleFilter(frame, group);
    return group.fDistVelo;
  }

  const float speed = StepScaleFilter(frame, group);
  const float acceleration = std::fabs(group.stScaleKf.acc);
  if (!HasHistoryOf(group, 13) || group.fDistance <= 10 || acceleration <= 2.5f) return speed;
  if (acceleration > 6) return group.fDistVelo;
  return Limit(speed, group.fDistVelo - 1, group.fDistVelo + 1);
}

float ComputeVelo(const Frame& frame, _AD_GROUP& group) {
  group.fDistVelo = QmGetRefVeloFromDist(frame, group);
  const float by_scale = ComputeRefVelo(frame, group);
  // The filters' speeds settle with the measurements they have taken, however far apart.
  return group.fDistance <= 70 && group.nHistNum >= 20 ? by_scale : group.fDistVelo;
}

void ComputeTTC(const Frame& frame, _AD_GROUP& group) {
  constexpr int kBelievedFromEntries = 13;
  constexpr float kYoungFloorS = 10;
  // The time is the image's own, the distance over the closing speed, whatever the own speed
  // reads: whether it may warn is the status's judgement, which reads that speed. Reset while a
  // dead sensor reads standing, it would restart from 20 s at the sensor's release and take
  // frames to come down to the scene's time.
  const float speed = group.fRelSpeed;
  const float time_s = std::fabs(speed) < 0.001f
                           ? kNoTtcS
                           : -(group.fDistance + speed * frame.ego.fTimeComp) / speed;
  // The smoothing keeps these shares of the old time over a tuned step: a near time follows its
  // measurement closely.
  const float loose = KeptOverStep(0.3f, frame.step_s);
  if (!HasHistoryOf(group, kBelievedFromEntries)) {
    group.fTtc = loose * group.fTtc + (1 - loose) * Limit(time_s, kYoungFloorS, kNoTtcS);
    return;
  }
  const float target_s = Within(time_s, 0, kNoTtcS) ? time_s : kNoTtcS;
  if (!HasHistoryOf(group, kBelievedFromEntries, 1)) {
    group.fTtc = Limit(target_s, group.fTtc - 2, group.fTtc + 2);
  } else if (group.fTtc < 10) {
    const float close = KeptOverStep(0.1f, frame.step_s);
    group.fTtc = close * group.fTtc + (1 - close) * target_s;
  } else {
    group.fTtc = loose * group.fTtc + (1 - loose) * target_s;
  }
}

void judge_group_static(const Frame& frame, _AD_GROUP& group) {
  // In a turn the relative speed says nothing of the object's own.
  const bool turning = std::fabs(frame.yaw_rate_dps) > 0.1f;
  if (!turning && StandsStill(frame, group)) group.nFlags |= kStatic;
  if (turning || (group.nFlags & kStatic) != 0) {
    ++group.nStaticNum;
  } else if (frame.Since(frame.ego.nYawFrame005) > 3) {
    group.nStaticNum /= 5;
  } else if (group.nStaticNum > 0) {
    ++group.nStaticNum;
  }
}

SpeedBand GetVeloAreas(const Frame& frame, const _AD_GROUP& group) {
  constexpr float kFastestMps = 25;
  float margin = group.IsPerson() ? 0.12f : 0.3f;
  if (std::fabs(frame.EgoSpeed()) >= kMovingAboveMps) margin = 0.6f;
  return {std::max(group.fRelSpeed - margin, -kFastestMps),
          std::min(group.fRelSpeed + margin, kFastestMps)};
}

float InitVelo(const __AD_DATA_BUS& bus, const _AD_GROUP& group) {
  const __INNER_PARA& para = *bus.pInnerPara;
  const int lane = group.nLanePos;
  const bool entering = lane == kEnteringOwnLane;
  int slot = kNone;
  if (lane == kLeftLane || lane == kFarLeftLane || (entering && group.fLateral < -0.5f)) {
    slot = para.nLeftRefIndex;
  } else if (lane == kRightLane || lane == kFarRightLane || entering) {
    slot = para.nRightRefIndex;
  } else if (lane == kOwnLane || lane == kLeavingOwnLane) {
    slot = para.nRoiRefIndex;
  }
  return slot == kNone ? 0 : bus.pInnerData->pGroups[slot].fRelSpeed;
}

}  // namespace qm::forward
