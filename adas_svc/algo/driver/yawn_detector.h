#pragma once

#include <cstdint>
#include <optional>

namespace zq::rpc {

/// Finds yawns in the mouth's opening ratio: the mouth opens, is wide open for a while, stays
/// open for most of the detection time, and closes within 6 s.
/// Used on the driver channel's worker thread only.
class YawnDetector {
 public:
  /// True while the head is turned so far that the mouth cannot be measured, and shortly after.
  [[nodiscard]] bool IsDeflectBig(float angle_deg);

  /// Takes one result's mouth ratio; true once per yawn, just after the mouth has closed.
  [[nodiscard]] bool CheckYawnHappen(float mouth_ratio, uint32_t detect_time_s);

 private:
  enum class State { kClosed, kOpening, kHeldOpen, kClosing };

  void Restart();

  State m_nYawnState = State::kClosed;
  uint64_t m_PhaseStartMs = 0;
  uint32_t m_WideOpenCnt = 0;
  std::optional<uint64_t> m_LastBigDeflectionMs;
};

/// A yawn narrows the eyes and closing eyes distort the mouth's measure, so of two such events
/// less than 1.2 s apart only the earlier counts. False when these two ticks conflict.
[[nodiscard]] bool IsFatigueValid(uint32_t yawn_ms, uint32_t eye_close_ms);

}  // namespace zq::rpc
