#include "adas_svc/algo/fed_speeds.h"

namespace zq::rpc {

void FedSpeeds::Note(const _HD_VIDEO_FRAME& frame, uint8_t speed_kmh) {
  const std::lock_guard lock(m_Mutex);
  m_Fed[m_Next] = {static_cast<uint32_t>(frame.count), static_cast<uint32_t>(frame.timestamp),
                   speed_kmh, true};
  m_Next = (m_Next + 1) % kKept;
}

std::optional<uint8_t> FedSpeeds::Of(uint32_t frame_id, uint32_t stamp) const {
  const std::lock_guard lock(m_Mutex);
  for (size_t back = 1; back <= kKept; ++back) {
    const Fed& fed = m_Fed[(m_Next + kKept - back) % kKept];
    if (!fed.kept) break;
    if (fed.frame_id == frame_id && fed.stamp == stamp) return fed.speed_kmh;
  }
  return std::nullopt;
}

}  // namespace zq::rpc
