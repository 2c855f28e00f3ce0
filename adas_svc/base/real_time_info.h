#pragma once

#include <cstdint>
#include <mutex>

namespace zq::rpc {

/// The vehicle's state as the host last reported it; all zero until its first report.
struct tagAsiRealTimeInfo {
  uint8_t bcdTime[6];  ///< Year within the century, month, day, hour, minute, second.
  uint8_t uSpeed;      ///< km/h; a faster report is kept as 255.
  uint8_t res;
  uint32_t uMile;
  uint32_t uLati;   ///< Millionths of a degree.
  uint32_t uLongi;  ///< Millionths of a degree.
  uint16_t uAlti;
  uint16_t uVchStatus;
};
static_assert(sizeof(tagAsiRealTimeInfo) == 24);

/// Holds the real-time record, which the host-API thread writes and every other thread reads.
/// A reader gets the values of one report, never a mix of two.
class SharedRealTimeInfo {
 public:
  [[nodiscard]] tagAsiRealTimeInfo Get() const {
    const std::lock_guard lock(m_mutex);
    return m_info;
  }

  [[nodiscard]] uint8_t SpeedKmh() const { return Get().uSpeed; }

  void Set(const tagAsiRealTimeInfo& info) {
    const std::lock_guard lock(m_mutex);
    m_info = info;
  }

 private:
  mutable std::mutex m_mutex;
  tagAsiRealTimeInfo m_info{};
};

}  // namespace zq::rpc
