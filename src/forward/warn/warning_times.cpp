#include "src/forward/warn/warning_times.h"

#include <algorithm>
#include <cmath>

#include "src/common/numeric_cast.h"
#include "src/forward/core/frame.h"
#include "src/forward/core/recent_values.h"
#include "src/forward/output/ttc_status.h"
#include "src/forward/ranging/series.h"
#include "src/forward/warn/warn_config.h"

namespace qm::forward {
namespace {

// Slower than this the vehicle counts as standing for the times that divide a distance by its
// speed: it has no pedestrian time, and a headway far too long to warn of.
constexpr float kLeastMovingKmh = 0.1f;

int32_t WarningTimeMs(float seconds) {
  return seconds < 10 ? SaturateCast(1000 * seconds) : kNoWarningTimeMs;
}

/// Close up there is no room left to wait for the time to collision to run down.
bool IsClosingAtShortRange(const _AD_OBJECT_DETECT& target) {
  return (target.fDistance < 12 && target.fRelSpeed < -1.5f) ||
         (target.fDistance < 15 && target.fRelSpeed < -3);
}

bool IsSlowApproachFromAfar(const _AD_OBJECT_DETECT& target) {
  return target.fDistance > 25 && target.fRelSpeed < 0 && target.fRelSpeed > -8;
}

}  // namespace

/// A closing speed that keeps falling means that the driver is already braking.
bool CollisionTimer::ApproachIsSteady() const {
  constexpr float kNoticeableRiseMps = 0.15f;
  if (g_uNumbersVelo < kSpeedHistory) return false;
  int rises = 0;
  for (int i = 1; i < kSpeedHistory; ++i) {
    rises += g_fVeloBufferFcw[i] - g_fVeloBufferFcw[i - 1] > kNoticeableRiseMps;
  }
  return rises < 2;
}

int32_t CollisionTimer::QmFcw(_AD_OBJECT_DETECT& target, uint8_t sensitivity) {
  constexpr float kShortRangeTtcS = 1;
  // The braking test compares the closing speeds of the target's last frames, as the image
  // measures them, whatever the status: a status that was unusable while the own speed read
  // standing must not leave the test to wait for four frames once the speed is back.
  PushRecent(g_fVeloBufferFcw, g_uNumbersVelo, target.fRelSpeed);
  if (target.nTtcStatus == kTtcUnusable && sensitivity != kFcwEager) {
    target.fTtc = kNoTtcS;
    return kNoWarningTimeMs;
  }
  if (target.nType != kVehicleTrack || !(target.fTtc > 0)) return kNoWarningTimeMs;

  if ((sensitivity == kFcwSteady && !ApproachIsSteady()) ||
      (sensitivity == kFcwNearBiased && IsSlowApproachFromAfar(target))) {
    target.fTtc = kNoTtcS;
  } else if ((sensitivity == kFcwNearBiased || sensitivity == kFcwEager) &&
             IsClosingAtShortRange(target)) {
    target.fTtc = kShortRangeTtcS;
  }
  return SaturateCast(1000 * target.fTtc);
}

int32_t QmPcw(const _AD_OBJECT_DETECT& target, float speed_kmh, const _QM_SETTINGS& settings) {
  constexpr float kUrgentWithinM = 18;
  constexpr float kUrgentTimeS = 0.5f;
  constexpr float kBesidePathM = 0.8f;
  const bool keeping_ahead = target.fDistance > kUrgentWithinM && target.fRelSpeed > -2;
  const bool drawing_away = target.nLaneInfo != kOwnLane && target.fRelSpeed > 3;
  const bool in_path = Within(target.fLateral, -Frame::Metres(settings.m_nCarLeft) - kBesidePathM,
                              Frame::Metres(settings.m_nCarRight) + kBesidePathM);
  if (speed_kmh < kLeastMovingKmh || keeping_ahead || drawing_away || !in_path)
    return kNoWarningTimeMs;
  if (target.fDistance < kUrgentWithinM) return WarningTimeMs(kUrgentTimeS);
  if (!IsPersonClass(target.nClass)) return kNoWarningTimeMs;
  return WarningTimeMs(target.fDistance * kKmhPerMps / speed_kmh);
}

void HeadwayTimer::SkipGap(int64_t time_ms) {
  constexpr auto kLongestBridgedMs = static_cast<int64_t>(1000 * double{kLongestBridgedStepS});
  constexpr auto kTunedStepMs = static_cast<int64_t>(1000 * double{kTrackingStepS} + 0.5);
  if (count_ < 2) return;
  const int64_t gap_ms = time_ms - times_ms_[count_ - 1];
  const bool seen_before = times_ms_[count_ - 1] - times_ms_[count_ - 2] < kLongestBridgedMs;
  if (gap_ms < kLongestBridgedMs || !seen_before) return;
  for (int i = 0; i < count_; ++i) times_ms_[i] += gap_ms - kTunedStepMs;
}

int32_t HeadwayTimer::QmHmw(const _AD_OBJECT_DETECT& target, float speed_kmh, int64_t time_ms) {
  constexpr float kFarthestM = 70;
  // The oldest of the window's frames at the tuned step is this old; half a step more takes the
  // jitter of the steps.
  constexpr auto kOldestMs =
      static_cast<int64_t>(1000 * (kWindow - 0.5) * double{kTrackingStepS} + 0.5);
  if (target.nId != target_id_) count_ = 0;
  target_id_ = target.nId;
  SkipGap(time_ms);
  int stale = 0;
  while (stale < count_ && time_ms - times_ms_[stale] > kOldestMs) ++stale;
  if (stale > 0) {
    std::copy(samples_s_ + stale, samples_s_ + count_, samples_s_);
    std::copy(times_ms_ + stale, times_ms_ + count_, times_ms_);
    count_ -= stale;
  }
  int pushed = count_;
  PushRecent(times_ms_, pushed, time_ms);
  PushRecent(samples_s_, count_,
             target.fDistance * kKmhPerMps / std::max(speed_kmh, kLeastMovingKmh));

  // A standing vehicle has no time gap, whatever the window still holds from the frames before the
  // speed read standing (a sensor dead at 0, or no value, once its hold is over).
  const bool may_be_passed = target.nLaneInfo == kLeavingOwnLane || target.fDistance < 15;
  if (speed_kmh < kLeastMovingKmh || target.fDistance > kFarthestM ||
      (may_be_passed && std::fabs(target.fLateral) > 1.5f)) {
    return kNoWarningTimeMs;
  }
  // Each sample stands for the time until the next one, the newest for the step that it ends: over
  // a gap the last sample before it held for the gap's whole length, and the median lags as much.
  float samples[kWindow];
  int64_t held_ms[kWindow];
  std::copy_n(samples_s_, count_, samples);
  for (int i = 0; i < count_; ++i) {
    const int64_t step_ms = i + 1 < count_ ? times_ms_[i + 1] - times_ms_[i]
                            : i > 0        ? times_ms_[i] - times_ms_[i - 1]
                                           : 1;
    held_ms[i] = std::max<int64_t>(step_ms, 1);
  }
  return WarningTimeMs(qmGetHmmHeadWay(count_, samples, held_ms));
}

float qmGetHmmHeadWay(int count, float* samples, const int64_t* weights) {
  if (count <= 2) return samples[count - 1];
  int64_t sorted_weights[HeadwayTimer::kWindow];
  int64_t total = 0;
  // Largest first, each with its weight.
  for (int i = 0; i < count; ++i) {
    const float value = samples[i];
    const int64_t weight = weights == nullptr ? 1 : weights[i];
    int at = i;
    for (; at > 0 && samples[at - 1] < value; --at) {
      samples[at] = samples[at - 1];
      sorted_weights[at] = sorted_weights[at - 1];
    }
    samples[at] = value;
    sorted_weights[at] = weight;
    total += weight;
  }
  // The first whose weight, with that of all larger ones, is more than half: with equal weights the
  // middle one, and the lower middle one of an even count.
  int64_t reached = 0;
  for (int i = 0; i < count; ++i) {
    reached += sorted_weights[i];
    if (2 * reached > total) return samples[i];
  }
  return samples[count - 1];
}

}  // namespace qm::forward
