/*
 * Follows the mouth's opening ratio through four states, at most one step per result, and reports
 * a yawn when the last is completed. Detection time and the 6 s limit both count from the first
 * opening; the closing phase has its own start. A sequence that breaks off begins again through
 * Restart. IsFatigueValid stands apart and compares only the two ticks it is given.
 */
#include "adas_svc/algo/driver/yawn_detector.h"

#include <cmath>

#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr float kMouthCloseRatio = 0.25f;
constexpr float kMouthOpenRatio = 0.4f;
constexpr float kMouthWideRatio = 0.7f;

// Per second of the host's detection time.
constexpr uint32_t kOpenMsPerSecond = 800;
constexpr uint32_t kWideResultsPerSecond = 2;

// A mouth that stays open for longer is doing something other than yawning.
constexpr uint64_t kLongestYawnMs = 6000;
// Speech opens the mouth again at once.
constexpr uint64_t kStaysClosedMs = 200;

constexpr float kBigDeflectionDeg = 50.0f;
constexpr uint64_t kDeflectionHoldMs = 700;

bool FollowsClosely(uint32_t later_ms, uint32_t earlier_ms) {
  constexpr uint32_t kConflictMs = 1200;
  // If later_ms is in fact the earlier one, the difference wraps: 1000 - 1500 gives 4294966796,
  // which is no conflict. Equal ticks are none either.
  const uint32_t gap_ms = later_ms - earlier_ms;
  return gap_ms > 0 && gap_ms < kConflictMs;
}

}  // namespace

bool YawnDetector::IsDeflectBig(float angle_deg) {
  const uint64_t now_ms = osal::get_tickcount64();
  if (std::abs(angle_deg) > kBigDeflectionDeg) m_LastBigDeflectionMs = now_ms;
  return m_LastBigDeflectionMs && now_ms - *m_LastBigDeflectionMs < kDeflectionHoldMs;
}

bool YawnDetector::CheckYawnHappen(float mouth_ratio, uint32_t detect_time_s) {
  const uint64_t now_ms = osal::get_tickcount64();
  const uint64_t phase_ms = now_ms - m_PhaseStartMs;
  // Counted ahead of the switch, so a jump from closed straight to 0.8 already counts its first
  // result.
  if (mouth_ratio >= kMouthWideRatio) ++m_WideOpenCnt;

  switch (m_nYawnState) {
    case State::kClosed:
      if (mouth_ratio >= kMouthOpenRatio) {
        ZQ_LOG_DETAIL("Dms: mouth open Ratio:%f", mouth_ratio);
        m_PhaseStartMs = now_ms;
        m_nYawnState = State::kOpening;
      }
      break;
    case State::kOpening:
      // With a detection time of 2 s the mouth has to stay open for 1600 ms, and more than 4 wide
      // results are needed at the end.
      if (phase_ms >= uint64_t{detect_time_s} * kOpenMsPerSecond) {
        ZQ_LOG_DETAIL("Dms: mouth keep over %u second Ratio:%f", detect_time_s, mouth_ratio);
        m_nYawnState = State::kHeldOpen;
      } else if (mouth_ratio > 0.0f && mouth_ratio <= kMouthCloseRatio) {  // 0: not measured
        ZQ_LOG_DETAIL("Dms: mouth close Ratio:%f", mouth_ratio);
        Restart();
      }
      break;
    case State::kHeldOpen:
      if (phase_ms >= kLongestYawnMs) {
        ZQ_LOG_DETAIL("Dms: mouth open time too long Dur:%f Ratio:%f",
                      static_cast<double>(phase_ms) / 1000.0, mouth_ratio);
        Restart();
      } else if (mouth_ratio <= kMouthCloseRatio) {
        // Restarts the phase so that kStaysClosedMs is measured from the closing, not from the
        // opening.
        m_PhaseStartMs = now_ms;
        m_nYawnState = State::kClosing;
      }
      break;
    case State::kClosing:
      // With too few wide results the state stays here until the mouth opens again, which discards
      // the attempt.
      if (mouth_ratio >= kMouthOpenRatio) {
        Restart();
      } else if (phase_ms >= kStaysClosedMs &&
                 m_WideOpenCnt > kWideResultsPerSecond * detect_time_s) {
        ZQ_LOG_DETAIL("Dms: warn driver yawn happen");
        Restart();
        return true;
      }
      break;
  }
  return false;
}

void YawnDetector::Restart() {
  // m_PhaseStartMs may keep its old value, since kClosed ignores it and the next opening sets it.
  m_WideOpenCnt = 0;
  m_nYawnState = State::kClosed;
}

bool IsFatigueValid(uint32_t yawn_ms, uint32_t eye_close_ms) {
  // A yawn at 5000 and an eye closure at 4200 are 800 ms apart, so this first test drops the yawn.
  // The second covers the reverse order.
  if (FollowsClosely(yawn_ms, eye_close_ms)) {
    ZQ_LOG_DETAIL(
        "Dms: ****************WARNING[dms]:YAWN but conflicts with EYE CLOSING , skip "
        "****************");
    return false;
  }
  if (FollowsClosely(eye_close_ms, yawn_ms)) {
    ZQ_LOG_DETAIL(
        "Dms: ****************WARNING[dms]:EYE CLOSING but conflicts with YAWN , skip "
        "****************");
    return false;
  }
  return true;
}

}  // namespace zq::rpc
