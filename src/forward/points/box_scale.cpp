/*
 * Derives growth and motion of groups from the positions of their point tracks. QmGetBoxScale
 * compares positions four frames apart on the main target, turns the fitted scale into a time to
 * collision, and smooths it over the samples kept in the group. QmGetScaleBoxRange compares the
 * two newest frames for each group and leaves neutral values where the tracks tell too little.
 * QmFusionTtc reads what QmGetBoxScale has stored, so it has to come after it.
 */
#include "src/forward/points/box_scale.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "src/forward/core/recent_values.h"
#include "src/forward/points/affine_fit.h"

namespace qm::forward {
namespace {

// Measured times end at 15 s, so none of them can be mistaken for a dropout.
constexpr float kDropoutAboveS = 19.5f;

// No time to collision can be negative.
constexpr float kNoSamples = -1;

/// The time to collision from the growth over four frames; `kNoTtcS` when there is none. At the
/// tuned step the growth counts as 0.44 s; over frames further or closer apart in the channel's
/// time, in proportion.
float MeasureScaleTtc(const __AD_DATA_BUS& bus, const _AD_GROUP& group) {
  constexpr int kFramesApart = 4;
  constexpr double kIntervalS = 0.44;
  const MemberTracks members(bus, group, kFramesApart + 2);
  double interval_s = kIntervalS;
  if (members.size() > 0) {
    const _AD_TRACK& track = members[0];
    const int newest = track.nPointNum - 1;
    const int64_t span_ms =
        track.pPoints[newest].llTimeStamp - track.pPoints[newest - kFramesApart].llTimeStamp;
    // The first member's time stamps stand for the whole group. A span twice the tuned one makes
    // the interval 0.88 s; without a positive span it stays at 0.44 s.
    if (span_ms > 0) {
      interval_s *= static_cast<double>(span_ms) / 1000 / (kFramesApart * double{kTrackingStepS});
    }
  }
  _QM_FLOAT_POINT before[kMaxMemberTracks], after[kMaxMemberTracks];
  for (int i = 0; i < members.size(); ++i) {
    before[i] = members[i].Position(kFramesApart);
    after[i] = members[i].Position();
  }

  // Far away the growth is small, and needs more points to show.
  const int min_pairs = Bottom(group.stRect) > 220 ? 5 : 10;
  AffineMap map;
  int inliers[kMaxMemberTracks];
  const int count = EstimateRigidTransform(before, after, members.size(), min_pairs, map, inliers);
  if (count == 0) return kNoTtcS;
  for (int i = 0; i < members.size(); ++i) {
    // Tracks are deleted only once a map is found; without one there is no telling which of them
    // are wrong.
    if (std::find(inliers, inliers + count, i) == inliers + count) members[i].Delete();
  }
  // The hypotenuse is the length to which a unit step in x is mapped, so a rotation of the image
  // does not count as growth. A scale of 1.1 over 0.44 s gives 4.4 s; 0.9 gives -4.4 s and is
  // refused below. The tiny term keeps a scale of exactly 1 from dividing by zero.
  const auto time_s = static_cast<float>(interval_s / (std::hypot(map[0], map[3]) - 1 + 1e-10));
  return Within(time_s, 0, 15) ? time_s : kNoTtcS;
}

void QmGetRangeRateWidthAndHeight(const MemberTracks& members, _AD_GROUP& group) {
  const float tolerance_px = group.fDistance > 70 ? 0.3f : 2.0f;
  BoxSize spread{}, previous_spread{};
  for (int i = 0; i < members.size(); ++i) {
    for (int j = i + 1; j < members.size(); ++j) {
      const auto separation = [&](int frames_back) {
        const _QM_FLOAT_POINT a = members[i].Position(frames_back);
        const _QM_FLOAT_POINT b = members[j].Position(frames_back);
        return _QM_FLOAT_POINT{a.x - b.x, a.y - b.y};
      };
      const _QM_FLOAT_POINT now = separation(0), before = separation(1);
      // A separation that jumps by more than the tolerance between two frames points to a slipped
      // track, and the pair is left out of both sums.
      if (std::max(std::fabs(now.x - before.x), std::fabs(now.y - before.y)) > tolerance_px) {
        continue;
      }
      spread.width += std::fabs(now.x);
      spread.height += std::fabs(now.y);
      previous_spread.width += std::fabs(before.x);
      previous_spread.height += std::fabs(before.y);
    }
  }
  // A ratio of sums lets widely separated pairs weigh more than close ones, whose noise is
  // relatively larger. Sums of 44 and 40 pixels give 1.1. If no pair was kept the ratio is 0,
  // which the range test refuses, so the caller's neutral values stand.
  const float across = spread.width / (previous_spread.width + 1e-8f);
  const float down = spread.height / (previous_spread.height + 1e-8f);
  if (!Within(across, 0.85f, 1.15f) || !Within(down, 0.85f, 1.15f)) return;
  group.bScaleValid = true;
  group.fRangeRateW = across;
  group.fRangeRateH = down;
}

// Divides by the number of members, so there must be at least one; QmGetScaleBoxRange calls on
// with two or more.
_QM_FLOAT_POINT QmCalChangeValue(const MemberTracks& members) {
  _QM_FLOAT_POINT total{};
  for (const _AD_TRACK* track : members) {
    total.x += track->Step().x;
    total.y += track->Step().y;
  }
  const auto count = static_cast<float>(members.size());
  return {total.x / count, total.y / count};
}

/// On a near object two points may both sit on one side, and move by its growth alone.
void QmGetChangeBoxWidthAndHeight(const MemberTracks& members, _AD_GROUP& group) {
  if (members.size() < 3 && group.fDistance < 20) return;
  const _QM_FLOAT_POINT step = QmCalChangeValue(members);
  group.fFlowDx = step.x;
  group.fFlowDy = step.y;
}

/// Copies the samples newest first, bridging single dropouts, up to the first that cannot be
/// bridged. Returns how many it has copied.
int BridgeDropouts(const float* samples, int count, float* bridged) {
  for (int i = count - 1; i >= 0; --i) {
    // The output runs the other way from the input: samples 6, 20, 4 become 4, 5, 6, the 20 being
    // replaced by the mean of its neighbours.
    float& value = bridged[count - 1 - i] = samples[i];
    if (value <= kDropoutAboveS) continue;
    // Two dropouts in a row, or one at the oldest sample, have no older neighbour to lean on, so
    // copying ends before them.
    if (i == 0 || samples[i - 1] >= kDropoutAboveS) return count - 1 - i;
    const bool has_newer = i + 1 < count && samples[i + 1] < kDropoutAboveS;
    // A dropout at the newest sample has nothing after it and takes the older value as it is.
    value = has_newer ? 0.5f * (samples[i - 1] + samples[i + 1]) : samples[i - 1];
  }
  return count;
}

using Column = std::array<double, 3>;

double Determinant(const Column& a, const Column& b, const Column& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

/// `QmFitRestrictTTCParameter` over the points that `point_at(i)` gives for i below `count`, their
/// moments summed as they come, so that a series of any length needs no room of its own.
template <typename PointAt>
bool FitRestricted(PointAt point_at, double prior_weight, double prior, int count, double (&c)[3]) {
  constexpr double kStiffness = 1e9;
  if (count <= 3) return false;
  double moments[5] = {};
  Column sums{};
  for (int i = 0; i < count; ++i) {
    const _QM_FLOAT_POINT point = point_at(i);
    double power = 1;
    for (int k = 0; k < 5; ++k, power *= point.y) {
      moments[k] += power;
      if (k < 3) sums[k] += power * point.x;
    }
  }
  // Extra weight on the square term alone: the stiffness pulls c[2] to zero and the prior pulls it
  // to its own value. The prior is felt only where prior_weight / count is not small beside the
  // stiffness.
  moments[4] += prior_weight / count + kStiffness;
  sums[2] += prior_weight * prior / count;

  const Column constant = {moments[0], moments[1], moments[2]};
  const Column linear = {moments[1], moments[2], moments[3]};
  const Column square = {moments[2], moments[3], moments[4]};
  const double determinant = Determinant(constant, linear, square);
  if (std::fabs(determinant) < 1e-11) return false;
  // Cramer's rule: each coefficient is the determinant with its own column replaced by the sums,
  // over the common one.
  c[0] = Determinant(sums, linear, square) / determinant;
  c[1] = Determinant(constant, sums, square) / determinant;
  c[2] = Determinant(constant, linear, sums) / determinant;
  return true;
}

}  // namespace

void QmGetBoxScale(const Frame& frame, const __AD_DATA_BUS& bus) {
  _AD_GROUP* const target = FindMainTarget(bus);
  if (target == nullptr || target->IsPerson()) return;
  const float time_s = MeasureScaleTtc(bus, *target);
  QmFrontVehicleStart(frame, *target);
  target->bScaleTtcValid = time_s < kNoTtcS;
  // A frame without a time is stored too, since the filter recognises dropouts by their place in
  // the series.
  PushRecent(target->fTtcSample, target->nTtcSampleNum, time_s);
  target->fScaleTtc =
      QmFilterTTCData(target->fTtcSample, target->nTtcSampleNum, target->bScaleTtcValid);
}

void QmGetScaleBoxRange(const __AD_DATA_BUS& bus) {
  for (_AD_GROUP& group : bus.Groups()) {
    group.bScaleValid = false;
    // A ratio of 1 means no growth. The reset comes before the early exits, so that no group
    // carries over an earlier frame's ratios.
    group.fRangeRateW = group.fRangeRateH = 1;
    group.fFlowDx = group.fFlowDy = _AD_GROUP::kNoFlow;
    const MemberTracks members(bus, group, 4);
    if (members.size() == 0) continue;
    group.bRangeSingle = members.size() == 1;
    if (group.bRangeSingle) continue;
    QmGetRangeRateWidthAndHeight(members, group);
    QmGetChangeBoxWidthAndHeight(members, group);
  }
}

void QmFusionTtc(_AD_GROUP& group) {
  if (!group.bMainTarget || group.IsPerson() || !group.bScaleTtcValid) return;
  const bool too_faint = group.fScaleTtc > 5 && group.fDistance > 40;
  // The growth time must lie within 1 s of the previous result: after 2.9 s, 3.4 s is taken and
  // 4.2 s is not. A long time on a distant target is passed over even then.
  if (!too_faint && std::fabs(group.fScaleTtc - group.fTtcPrev) <= 1) group.fTtc = group.fScaleTtc;
}

void QmFrontVehicleStart(const Frame& frame, _AD_GROUP& group) {
  constexpr int kWaitingAfterFrames = 64;
  group.bFrontStart = false;
  if (group.fDistance > 12 || frame.ego.nStandFrames <= kWaitingAfterFrames) {
    group.nStartState = 0;
    return;
  }
  if (group.nStartState == 0) {
    group.nStartState = 1;
    // The reference is frozen when the wait begins and lasts until the range or standing test
    // fails, so slow creeping adds up against it.
    group.fFrontStartDist = group.fDistance;
  }
  const float previous_m = group.stDispHist[std::max(group.nHistNum - 2, 0)].forward;
  // Asks for movement now as well as in total: from a reference of 5 m, 7.2 m after 7.0 m passes,
  // while 7.2 m after 7.1 m does not.
  group.bFrontStart =
      group.fDistance - previous_m > 0.16f && group.fDistance - group.fFrontStartDist > 2;
}

float QmFilterTTCData(const float* samples, int count, bool& valid) {
  constexpr float kThird = 0.3333f;
  // A time below 5 s straight after a dropout has no sample to back it up. This test also assures
  // the three samples that the mean needs.
  if (count <= 2 || (samples[count - 1] < 5 && samples[count - 2] > kDropoutAboveS)) {
    valid = false;
    return kNoTtcS;
  }
  // Sized for the recent history, so `count` must not exceed kRecentSamples.
  float bridged[kRecentSamples];
  // Fewer than ten bridged samples are not used, and the three newest raw ones are averaged
  // instead.
  const float* newest =
      BridgeDropouts(samples, count, bridged) < 10 ? samples + count - 3 : bridged;
  return kThird * (newest[0] + newest[1] + newest[2]);
}

float QmFilterTTCScaleData(const float* samples, int count) {
  if (samples == nullptr || count < 1) return kNoSamples;
  const float newest = samples[count - 1];
  if (count < 10) return newest;
  // The newest sample is age 0.
  const auto by_age = [samples, count](int age) {
    return _QM_FLOAT_POINT{samples[count - 1 - age], static_cast<float>(age)};
  };
  double fit[3];
  // With age as the variable, the constant term is the fitted value at age 0, that is, now. If the
  // system is singular the raw sample has to do.
  return FitRestricted(by_age, 0, 0, count, fit) ? static_cast<float>(fit[0]) : newest;
}

bool QmFitRestrictTTCParameter(const _QM_FLOAT_POINT* points, double prior_weight, double prior,
                               int count, double (&c)[3]) {
  return FitRestricted([points](int i) { return points[i]; }, prior_weight, prior, count, c);
}

}  // namespace qm::forward
