#include "adas_svc/base/plausible_speed.h"

#include <cstdlib>

namespace zq::rpc {

uint8_t PlausibleSpeed::Take(uint8_t reported_kmh, uint64_t now_ms) {
  // A clock that went back gives a huge step, and so the report is taken: a fault of the clock
  // must not hold a speed.
  const uint64_t step_ms = now_ms - m_PreviousReportMs;
  m_PreviousReportMs = now_ms;
  if (!m_SpeedKmh || IsReachable(reported_kmh, step_ms)) return TakeAsItStands(reported_kmh);
  if (!m_FaultSinceMs) m_FaultSinceMs = now_ms;
  if (now_ms - *m_FaultSinceMs > kLongestFaultMs || ++m_FaultReports > kLongestFaultReports) {
    return TakeAsItStands(reported_kmh);
  }
  return *m_SpeedKmh;
}

uint8_t PlausibleSpeed::TakeAsItStands(uint8_t reported_kmh) {
  m_FaultSinceMs.reset();
  m_FaultReports = 0;
  m_SpeedKmh = reported_kmh;
  return reported_kmh;
}

bool PlausibleSpeed::IsReachable(uint8_t reported_kmh, uint64_t step_ms) const {
  const double change_kmh = std::abs(int{reported_kmh} - int{*m_SpeedKmh});
  return change_kmh <= kRoundingKmh + kMostChangeKmhPerS * static_cast<double>(step_ms) / 1000;
}

}  // namespace zq::rpc
