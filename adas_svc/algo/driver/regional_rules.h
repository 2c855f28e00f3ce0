#pragma once

#include <bitset>
#include <cstdint>
#include <optional>

#include "adas_svc/algo/driver/cache_time_queue.h"
#include "adas_svc/algo/driver/dms_filters.h"

namespace zq::rpc {

/// The fatigue rules that the regional alarm standards add to the ordinary event alarms. Each
/// takes every result, in order, and raises its own alarms. The eye ratio is the eyes' opening.
/// Used on the driver channel's worker thread only.
class RegionalRules {
 public:
  RegionalRules(DmsFilters& filters, const zq_speed_jump_filter& speed_jump)
      : m_Filters(filters), m_SpeedJump(speed_jump) {}

  /// Standard 3: judges a closure by its length once the eyes have opened again.
  void CheckEyeBlinked_HB(float eye_ratio, uint32_t speed_kmh);

  /// Standard 2: ten long blinks within a minute, while the driving is erratic too.
  void CheckEyeBlinked_YB(float eye_ratio, uint32_t speed_kmh);

  /// The blink rule: the eyes were mostly closed in four of the last ten 900 ms periods.
  void CheckEyeBlinked_BJ(float eye_ratio, uint32_t speed_kmh);

  /// Standards 1 and 2: the third, or the fourth, yawn within five minutes.
  /// True when this yawn raised the alarm.
  bool CheckYawn_YB(bool yawned, uint32_t speed_kmh, uint32_t standard);

 private:
  static constexpr size_t kBlinkHistoryLength = 10;

  void JudgeClosure(uint64_t duration_ms, uint32_t speed_kmh);
  void CountBlink(float eye_ratio, uint64_t now_ms);

  DmsFilters& m_Filters;
  const zq_speed_jump_filter& m_SpeedJump;

  std::optional<uint64_t> m_ClosedSinceMs;
  bool m_ClosureCounted = false;
  cache_time_queue m_BlinkQueue{10, 60'000, 60'000};

  enum class YawnPhase { kUnsettled, kAccepted, kQuiet };
  YawnPhase m_YawnPhase = YawnPhase::kUnsettled;
  std::optional<cache_time_queue> m_YawnQueue;

  std::optional<uint64_t> m_PeriodStartMs;
  std::bitset<kBlinkHistoryLength> m_BlinkHistory;  ///< Bit 0 is the newest period.
  size_t m_PeriodsSeen = 0;
};

/// Standard 2: announces six events while their scores are up, ahead of the alarm proper.
void CheckPreAlarm_XB(const _ObjectTrackEventResult& result, uint32_t speed_kmh,
                      DmsFilters& filters);

/// Every standard: tells the host once that the driver's face is gone, and once that it is back.
void OnCheckDriverStatus(bool driver_missing);

}  // namespace zq::rpc
