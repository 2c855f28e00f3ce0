#pragma once

#include <cstdint>
#include <optional>

namespace zq::rpc {

/// The host's speed reports, less the steps that no vehicle can make. A report that differs from
/// the speed held by more than a vehicle can brake or accelerate since the previous report is a
/// fault of the signal (a sample of 0, a spike): the held speed stays. Should the odd value last
/// longer than `kLongestFaultMs`, or for more than `kLongestFaultReports` reports (a clock that a
/// host holds still counts no time), it is taken: the vehicle, or the source, has really changed.
/// The first report is taken as it stands, for there is nothing yet to judge it by.
/// Takes no lock.
class PlausibleSpeed {
 public:
  /// The most that a road vehicle brakes or accelerates: 12 m/s², beyond any tyre on a road.
  static constexpr double kMostChangeKmhPerS = 12 * 3.6;
  /// The host reports whole km/h, so two honest reports can differ by this much more.
  static constexpr double kRoundingKmh = 2;
  static constexpr uint64_t kLongestFaultMs = 1000;
  /// As many reports as a host that reports 50 times a second sends in that second.
  static constexpr uint32_t kLongestFaultReports = 50;

  /// Takes a report made at `now_ms` and returns the speed that holds from now.
  uint8_t Take(uint8_t reported_kmh, uint64_t now_ms);

  /// Nothing before the first report.
  [[nodiscard]] std::optional<uint8_t> speed_kmh() const { return m_SpeedKmh; }

 private:
  [[nodiscard]] bool IsReachable(uint8_t reported_kmh, uint64_t step_ms) const;
  uint8_t TakeAsItStands(uint8_t reported_kmh);

  std::optional<uint8_t> m_SpeedKmh;
  uint64_t m_PreviousReportMs = 0;
  std::optional<uint64_t> m_FaultSinceMs;  ///< Since when the reports have been unreachable.
  uint32_t m_FaultReports = 0;             ///< How many of them in a row.
};

}  // namespace zq::rpc
