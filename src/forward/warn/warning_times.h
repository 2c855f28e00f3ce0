#pragma once

#include <cstdint>

#include "src/common/event_params.h"
#include "src/common/forward_records.h"
#include "src/common/settings.h"

/// The times on which the collision, pedestrian and headway warnings are decided, in milliseconds.
/// Each is worked out for the main target once a frame. Forward worker thread only.
namespace qm::forward {

/// The time of a target that gives no cause for a warning. The warning times that the layer
/// takes stay below it (`EventWarnLimits`).
constexpr int32_t kNoWarningTimeMs = EventWarnLimits::kNoWarningMs;

/// The time to collision with a vehicle, as the sensitivity bends it.
class CollisionTimer {
 public:
  /// Also writes the time into the target's `fTtc`.
  [[nodiscard]] int32_t QmFcw(_AD_OBJECT_DETECT& target, uint8_t sensitivity);

 private:
  static constexpr int kSpeedHistory = 4;

  [[nodiscard]] bool ApproachIsSteady() const;

  float g_fVeloBufferFcw[kSpeedHistory] = {};  ///< The last relative speeds, oldest first.
  int g_uNumbersVelo = 0;
};

/// The time until the vehicle reaches a person in or beside its path.
[[nodiscard]] int32_t QmPcw(const _AD_OBJECT_DETECT& target, float speed_kmh,
                            const _QM_SETTINGS& settings);

/// The time gap to the vehicle ahead, as a median over the last 1.2 s, each frame's sample weighed
/// by the time that it stood for (11 frames at the tuned step; fewer from a slower camera, so that
/// the median lags no more, and over a gap the sample before it for the gap's length).
class HeadwayTimer {
 public:
  static constexpr int kWindow = 11;

  /// `time_ms` is the channel's time of the frame.
  [[nodiscard]] int32_t QmHmw(const _AD_OBJECT_DETECT& target, float speed_kmh, int64_t time_ms);

 private:
  /// After a gap too long for the tracking to bridge, through which the target was carried, its
  /// samples from before are the latest known of it: the gap counts as one tuned step, so that
  /// the median lags the target as much as over frames seen throughout, and no less. A camera
  /// whose every step is that long has no gap to skip.
  void SkipGap(int64_t time_ms);

  float samples_s_[kWindow] = {};
  int64_t times_ms_[kWindow] = {};
  int count_ = 0;
  int32_t target_id_ = -1;
};

/// The median of 1 to `HeadwayTimer::kWindow` samples, which it sorts largest first: the lower one
/// for an even count, and of only two the later one. With `weights` (positive, one per sample) it
/// is the weighted median: the sample at which the weights, summed from the largest sample down,
/// first pass half their total.
float qmGetHmmHeadWay(int count, float* samples, const int64_t* weights = nullptr);

}  // namespace qm::forward
