// The speed that each recent frame was handed to the layer with.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "adas/video_frame.h"

namespace zq::rpc {

/// The speeds that the latest frames of an object were fed with, km/h, so that a result is judged
/// by the speed that the layer judged its frame by, and not by the speed when the result comes: a
/// moment of 0 after the frame cannot hold back its warning, nor can a speed that came after the
/// frame let one through. A result names its frame by the low halves of the frame's count and
/// stamp (`nFrameId`, `nTimeStamp`); where several kept frames share both (a host that repeats a
/// frame under its count and stamp), the latest of them answers. Noted on the host's frame
/// threads, asked on the channel's worker.
class FedSpeeds {
 public:
  /// Far more frames than a result can come behind its own, so that its frame is still here.
  static constexpr size_t kKept = 64;

  void Note(const _HD_VIDEO_FRAME& frame, uint8_t speed_kmh);
  /// The speed that the frame of that count and stamp was fed with; none when it is no longer
  /// kept, or was never fed.
  [[nodiscard]] std::optional<uint8_t> Of(uint32_t frame_id, uint32_t stamp) const;

 private:
  struct Fed {
    uint32_t frame_id = 0;
    uint32_t stamp = 0;
    uint8_t speed_kmh = 0;
    bool kept = false;
  };

  mutable std::mutex m_Mutex;  ///< Guards the members below.
  std::array<Fed, kKept> m_Fed{};
  size_t m_Next = 0;
};

}  // namespace zq::rpc
