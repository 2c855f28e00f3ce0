// How long a camera has been delivering frames, in the time of its frames' stamps.

#pragma once

#include <cstdint>
#include <mutex>

namespace zq::rpc {

/// The host's thread is held to a camera's period, one frame per 40 ms (25 frames a second).
inline constexpr uint64_t kFeedFramePeriodMs = 40;

/// A camera's region goes to the layer once the camera is known to deliver: once it has delivered
/// for as long as 100 frames take at the pace that feeding holds a camera to. A time, not a count,
/// so that the wait does not depend on the rate that the service has asked the host for since (a
/// blind-spot camera runs at 6 or 12 frames a second as the speed goes).
inline constexpr uint64_t kDeliveryBeforeRegionMs = 100 * kFeedFramePeriodMs;

/// The time for which a camera has delivered frames, in microseconds of its frames' stamps. Each
/// frame counts its step from the one before, at most 1 s, so that a pause of the host or a clock
/// set forward counts no more than that. A stamp that does not move on by at least 1 ms (a clock
/// that stands still or steps back, stamps of 0 throughout) counts one feeding period, so that
/// with such stamps the time counts frames as if they came at 25 a second. The first frame counts
/// one period, as it stands for one. A stalled clock that catches up is counted twice, which only
/// brings the region sooner. Noted on the host's frame threads, read on the manager's loop.
class DeliveryTime {
 public:
  static constexpr uint64_t kLongestStepUs = 1'000'000;
  static constexpr uint64_t kShortestStepUs = 1'000;

  void Note(uint64_t stamp_us);
  [[nodiscard]] uint64_t delivered_ms() const;

 private:
  mutable std::mutex m_Mutex;  ///< Guards the members below: two cameras may feed one object.
  bool m_Started = false;
  uint64_t m_LastStampUs = 0;
  uint64_t m_DeliveredUs = 0;
};

}  // namespace zq::rpc
