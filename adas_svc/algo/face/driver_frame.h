#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "adas/layer_types.h"

namespace zq::rpc {

/// A driver-camera frame's luminance plane.
struct LumaPicture {
  static constexpr uint16_t kWidth = 1280;
  static constexpr uint16_t kHeight = 720;

  std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t{kWidth} * kHeight);
  uint64_t received_ms = 0;  ///< 0 while the picture is still black.
};

/// The newest driver-camera frame: written on the host's frame thread, which never waits, and
/// copied out on the algorithm manager's.
class DriverFrame {
 public:
  /// Notes that the camera is delivering.
  void NoteArrival();

  /// Keeps the frame's luminance, unless it is not 1280 x 720 or a reader has the buffer.
  void TryStore(const _HD_VIDEO_FRAME& frame, unsigned size);

  void CopyTo(LumaPicture& picture) const;

  /// Frames are stored only while somebody needs them, so one from before a request's `start_ms`
  /// may be hours old and show another driver.
  [[nodiscard]] bool HasPictureSince(uint64_t start_ms) const;

  // What has happened since BeginWatch, to tell why a capture found no picture.
  void BeginWatch();
  [[nodiscard]] bool HasArrived() const { return m_YuvSeen; }
  [[nodiscard]] bool WasStored() const { return m_YuvCopied; }

 private:
  mutable std::mutex m_YuvLock;  ///< Guards the next two.
  LumaPicture m_Latest;
  bool m_FrameReceived = false;
  std::atomic<bool> m_YuvSeen{false};
  std::atomic<bool> m_YuvCopied{false};
};

/// Writes raw bytes to a file, for looking at a frame. A null argument does nothing.
void SaveYuv(const char* path, const uint8_t* data, int length);

}  // namespace zq::rpc
