#include "adas_svc/algo/face/driver_frame.h"

#include <cinttypes>
#include <cstring>

#include "adas_svc/base/file_util.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {

void DriverFrame::NoteArrival() {
  if (!m_YuvSeen.exchange(true)) ZQ_LOG_DETAIL("Faceid:YuvT=%" PRIu64, osal::get_tickcount64());
}

void DriverFrame::TryStore(const _HD_VIDEO_FRAME& frame, unsigned size) {
  const std::unique_lock lock(m_YuvLock, std::try_to_lock);
  if (!lock || frame.vir_addr == nullptr || frame.width != LumaPicture::kWidth ||
      frame.height != LumaPicture::kHeight || size < m_Latest.pixels.size()) {
    return;
  }
  std::memcpy(m_Latest.pixels.data(), frame.vir_addr, m_Latest.pixels.size());
  m_Latest.received_ms = osal::get_tickcount64();
  m_FrameReceived = true;
  if (!m_YuvCopied.exchange(true)) ZQ_LOG_DETAIL("Faceid:RecvT=%" PRIu64, m_Latest.received_ms);
}

void DriverFrame::CopyTo(LumaPicture& picture) const {
  const std::lock_guard lock(m_YuvLock);
  picture = m_Latest;
}

bool DriverFrame::HasPictureSince(uint64_t start_ms) const {
  const std::lock_guard lock(m_YuvLock);
  return m_FrameReceived && m_Latest.received_ms >= start_ms;
}

void DriverFrame::BeginWatch() {
  m_YuvSeen = false;
  m_YuvCopied = false;
}

void SaveYuv(const char* path, const uint8_t* data, int length) {
  if (path != nullptr && data != nullptr) WriteFile(path, length, data);
}

}  // namespace zq::rpc
