#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "adas/vehicle_speed.h"
#include "platform/clock.h"

namespace zq::rpc {

/// The vehicle's state as the host last reported it; all zero until its first report.
struct tagAsiRealTimeInfo {
  uint8_t bcdTime[6];  ///< Year within the century, month, day, hour, minute, second.
  uint8_t uSpeed;      ///< km/h; a faster report is kept as 255. See SharedRealTimeInfo.
  uint8_t res;
  uint32_t uMile;
  uint32_t uLati;   ///< Millionths of a degree.
  uint32_t uLongi;  ///< Millionths of a degree.
  uint16_t uAlti;
  uint16_t uVchStatus;
};
static_assert(sizeof(tagAsiRealTimeInfo) == 24);

/// Holds the real-time record, which the host-API thread writes and every other thread reads.
/// A reader gets the values of one report, never a mix of two. Its speed is the one that the
/// vehicle's speed model makes of the reports (adas/vehicle_speed.h): a sample of 0 or a spike
/// from a faulty signal reaches no reader. `m_mutex` guards the record and the speed's history.
class SharedRealTimeInfo {
 public:
  /// The last report, with the speed that holds now.
  [[nodiscard]] tagAsiRealTimeInfo Get() const {
    const std::lock_guard lock(m_mutex);
    tagAsiRealTimeInfo info = m_info;
    info.uSpeed = static_cast<uint8_t>(m_speed.speed_kmh(osal::get_tickcount64()));
    return info;
  }

  [[nodiscard]] uint8_t SpeedKmh() const { return Get().uSpeed; }
  /// Nothing until the host's first report, and while the speed is unknown (a no value held for
  /// its second, whether or not a report came since): the speed of 0 then is no measurement.
  [[nodiscard]] std::optional<uint8_t> ReportedSpeedKmh() const {
    const std::lock_guard lock(m_mutex);
    const uint64_t now_ms = osal::get_tickcount64();
    if (!m_speed.has_speed(now_ms)) return std::nullopt;
    return static_cast<uint8_t>(m_speed.speed_kmh(now_ms));
  }
  /// True while the speed's source has jumped and the jump's fault lasts (at most 5 s).
  [[nodiscard]] bool SpeedJumping() const {
    const std::lock_guard lock(m_mutex);
    return m_speed.IsJumping(osal::get_tickcount64());
  }

  /// Takes a report of the host, made now.
  void Set(const tagAsiRealTimeInfo& info) {
    const std::lock_guard lock(m_mutex);
    m_info = info;
    // Every value held is one that was reported, so a whole km/h from 0 to 254.
    m_info.uSpeed = static_cast<uint8_t>(m_speed.Take(info.uSpeed, osal::get_tickcount64()));
  }

 private:
  mutable std::mutex m_mutex;
  tagAsiRealTimeInfo m_info{};
  vehicle::SpeedSignal m_speed;
};

}  // namespace zq::rpc
