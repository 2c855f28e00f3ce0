/*
 * Adds up a camera's delivery time frame by frame from the stamps, under a lock that Note and its
 * reader share.
 */
#include "adas_svc/algo/delivery_time.h"

#include <algorithm>

namespace zq::rpc {

void DeliveryTime::Note(uint64_t stamp_us) {
  constexpr uint64_t kFramePeriodUs = kFeedFramePeriodMs * 1000;
  const std::lock_guard lock(m_Mutex);
  uint64_t step_us = kFramePeriodUs;
  // The order test comes first, since the unsigned difference would wrap for a stamp that steps
  // back. Steps of 80 ms, 5 s and 0 count as 80 ms, 1 s and 40 ms.
  if (m_Started && stamp_us > m_LastStampUs && stamp_us - m_LastStampUs >= kShortestStepUs) {
    step_us = std::min(stamp_us - m_LastStampUs, kLongestStepUs);
  }
  m_Started = true;
  m_LastStampUs = stamp_us;
  m_DeliveredUs += step_us;
}

uint64_t DeliveryTime::delivered_ms() const {
  const std::lock_guard lock(m_Mutex);
  return m_DeliveredUs / 1000;
}

}  // namespace zq::rpc
