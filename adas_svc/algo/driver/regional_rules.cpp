#include "adas_svc/algo/driver/regional_rules.h"

#include <algorithm>
#include <utility>

#include "adas_svc/algo/driver/detect_rest_monitor.h"
#include "adas_svc/algo/driver/driver_alarm.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

bool IsEyeClosed(float eye_ratio) {
  constexpr float kEyeCloseRatio = 0.1f;
  return eye_ratio <= kEyeCloseRatio;
}

// Ids of the rest monitor's windows, and how long a window lasts.
constexpr uint32_t kEyesClosedWindow = 23;
constexpr uint32_t kDriverMissingWindow = 24;
constexpr uint64_t kPeriodMs = 900;

/// Adds a sample and, at the end of each period, gives the period's verdict.
std::optional<bool> SamplePeriod(uint32_t window, bool flag, std::optional<uint64_t>& start_ms) {
  MonitorAlgoDetectRest& monitor = MonitorAlgoDetectRest::getInstance();
  monitor.AddSample(window, flag);
  const uint64_t now_ms = osal::get_tickcount64();
  if (!start_ms) start_ms = now_ms;
  if (now_ms - *start_ms < kPeriodMs) return std::nullopt;
  start_ms = now_ms;
  return monitor.TakeVerdict(window);
}

/// Entries of a result's `fDsmScore`, with the threshold that each is held against.
struct Evidence {
  int score;
  QmEventIndex threshold;
};

struct PreAlarm {
  zq_envet_filter DmsFilters::*filter;
  Evidence first;
  int evidence_count;  ///< Any of this many consecutive entries is enough.
  WarnAudio alarm;
  const char* label;
};

constexpr PreAlarm kPreAlarms[] = {
    {&DmsFilters::phone_call, {2, CALL_TYPE}, 1, WarnAudio::kPhoneCall, "Call"},
    {&DmsFilters::smoking, {1, SMOKE_TYPE}, 1, WarnAudio::kSmoking, "smok"},
    {&DmsFilters::swing_left, {11, SWINGING_LEFT_TYPE}, 4, WarnAudio::kDistraction, "Distraction"},
    {&DmsFilters::no_alignment, {6, NO_ALIGNMENT_TYPE}, 1, WarnAudio::kNoAlignment, "no alignment"},
    {&DmsFilters::eyes_masked, {8, EYES_MASKED_TYPE}, 1, WarnAudio::kEyesMasked, "Deba"},
    {&DmsFilters::camera_cover,
     {5, CAMERA_SHIELD_TYPE},
     1,
     WarnAudio::kDriverCameraCovered,
     "camera shield"},
};

bool IsPresent(const PreAlarm& rule, const _ObjectTrackEventResult& result,
               const DmsFilters& filters) {
  for (int i = 0; i < rule.evidence_count; ++i) {
    const auto event = static_cast<QmEventIndex>(rule.first.threshold + i);
    if (result.fDsmScore[rule.first.score + i] >= filters.Threshold(event)) return true;
  }
  return false;
}

}  // namespace

void RegionalRules::CheckEyeBlinked_HB(float eye_ratio, uint32_t speed_kmh) {
  const uint64_t now_ms = osal::get_tickcount64();
  if (speed_kmh < m_Filters.eye_run.limits().min_speed_kmh) {
    m_ClosedSinceMs.reset();
  } else if (IsEyeClosed(eye_ratio)) {
    if (!m_ClosedSinceMs) m_ClosedSinceMs = now_ms;
  } else if (m_ClosedSinceMs) {
    JudgeClosure(now_ms - *std::exchange(m_ClosedSinceMs, std::nullopt), speed_kmh);
  }
}

void RegionalRules::JudgeClosure(uint64_t duration_ms, uint32_t speed_kmh) {
  constexpr uint64_t kDrowsyMs = 3000;
  constexpr uint64_t kAsleepMs = 5000;
  // Nobody drives this long with closed eyes: the measurement is at fault.
  constexpr uint64_t kImplausibleMs = 30'000;
  if (duration_ms < kDrowsyMs || duration_ms >= kImplausibleMs) return;
  if (m_Filters.long_closure.GetWarnEnvent(EVENT_EYE_CLOSING, speed_kmh, DATA_CHANNEL_DSM) !=
      zq_envet_filter::kWarn) {
    return;
  }
  const bool asleep = duration_ms >= kAsleepMs;
  const char* const length = asleep ? ">5000ms" : "3000~5000ms";
  if (m_SpeedJump.IsJumping()) {
    // The closure is over, so it cannot come later; but its interval is not used up.
    m_Filters.long_closure.Withdraw();
    ZQ_LOG_INFO("Dms: *****WARNING[dms]::WARNING[dms]:EYE Close %s but speed abnormal discard!!!!!",
                length);
    return;
  }
  ZQ_LOG_DETAIL("Dms: ***************WARNING[dms]:EYE Close %s !!!***************", length);
  RaiseDriverAlarm(WarnAudio::kFatigue, 0, asleep ? 0 : kPreAlarmFlag);
}

void RegionalRules::CheckEyeBlinked_YB(float eye_ratio, uint32_t speed_kmh) {
  zq_envet_filter& filter = m_Filters.eye_run;
  if (!IsEyeClosed(eye_ratio)) {
    if (std::exchange(m_ClosureCounted, false)) filter.RestartInterval();
    m_ClosedSinceMs.reset();
    return;
  }
  const uint64_t now_ms = osal::get_tickcount64();
  if (!m_ClosedSinceMs) m_ClosedSinceMs = now_ms;
  if (!m_ClosureCounted && now_ms - *m_ClosedSinceMs >= filter.limits().hold_ms &&
      filter.AcceptEpisode(speed_kmh)) {
    m_ClosureCounted = true;
    CountBlink(eye_ratio, now_ms);
  }
}

// Without a road event the alarm is withheld and uses up nothing: the blinks stay counted, and the
// next blink after a road event raises it while ten are within the minute.
void RegionalRules::CountBlink(float eye_ratio, uint64_t now_ms) {
  constexpr uint64_t kRoadEventWithinMs = 60'000;
  // No subtraction: the forward worker may have stamped a tick later than `now_ms`.
  const bool after_road_event = now_ms <= g_nAdasAlarmHappenTick + kRoadEventWithinMs;
  const bool is_alarm = m_BlinkQueue.Push(now_ms, after_road_event);
  if (is_alarm || m_BlinkQueue.withheld()) {
    ZQ_LOG_DETAIL("Dms: ***************WARNING[dms]:EYE Blinked !!!***************");
  }
  ZQ_LOG_DETAIL("dms: *****pObjectTrackEventResult->fEyeRatio %f ,Blinked cnt %d ******", eye_ratio,
                m_BlinkQueue.count());
  if (m_BlinkQueue.withheld()) {
    ZQ_LOG_INFO(
        "Dms: ***************WARNING[dms]:EYE Blinked but not have adas event; drop "
        "it***************");
  }
  if (is_alarm) RaiseDriverAlarm(WarnAudio::kFatigue, kFatigueBlinking);
}

void RegionalRules::CheckEyeBlinked_BJ(float eye_ratio, uint32_t speed_kmh) {
  constexpr size_t kClosedPeriodsToAlarm = 4;
  constexpr float kClosedShare = 0.5f;  // It then governs driver loss too.
  MonitorAlgoDetectRest::getInstance().SetRatioThreshold(kClosedShare);
  const std::optional<bool> closed =
      SamplePeriod(kEyesClosedWindow, IsEyeClosed(eye_ratio), m_PeriodStartMs);
  if (!closed) return;
  m_BlinkHistory <<= 1;
  m_BlinkHistory[0] = *closed;
  m_PeriodsSeen = std::min(m_PeriodsSeen + 1, kBlinkHistoryLength);
  if (!*closed || m_PeriodsSeen < kBlinkHistoryLength ||
      m_BlinkHistory.count() < kClosedPeriodsToAlarm ||
      speed_kmh < m_Filters.eye_closing.limits().min_speed_kmh) {
    return;
  }
  m_BlinkHistory.reset();
  m_PeriodsSeen = 0;
  ZQ_LOG_DETAIL("Dms: ***************WARNING[dms]:EYE Blinked !!!***************");
  RaiseDriverAlarm(WarnAudio::kFatigue, kFatigueBlinking);
}

bool RegionalRules::CheckYawn_YB(bool yawned, uint32_t speed_kmh, uint32_t standard) {
  constexpr uint32_t kYawnWindowMs = 300'000;
  if (!yawned) {
    // The gap to the next yawn counts from the end of any yawn, accepted or not.
    if (std::exchange(m_YawnPhase, YawnPhase::kQuiet) != YawnPhase::kQuiet) {
      m_Filters.yawn.RestartInterval();
    }
    return false;
  }
  if (m_YawnPhase == YawnPhase::kAccepted || !m_Filters.yawn.AcceptEpisode(speed_kmh)) {
    if (m_YawnPhase == YawnPhase::kQuiet) m_YawnPhase = YawnPhase::kUnsettled;
    ZQ_LOG_DETAIL("Dms: ****************WARNING[dms]:YAWN but_YB!!!!***************");
    return false;
  }
  m_YawnPhase = YawnPhase::kAccepted;
  if (!m_YawnQueue) {
    const size_t yawns_to_alarm = standard == kStandardCountedYawns ? 3 : 4;
    m_YawnQueue.emplace(yawns_to_alarm, kYawnWindowMs, 0);
  }
  if (!m_YawnQueue->Push(osal::get_tickcount64())) {
    ZQ_LOG_DETAIL("Dms: ****************WARNING[dms]:YAWN but_YB not time!!!!***************");
    return false;
  }
  ZQ_LOG_DETAIL("Dms: ****************WARNING[dms]:YAWN!!!!***************");
  RaiseDriverAlarm(WarnAudio::kFatigue, kFatigueYawn);
  return true;
}

void CheckPreAlarm_XB(const _ObjectTrackEventResult& result, uint32_t speed_kmh,
                      DmsFilters& filters) {
  for (const PreAlarm& rule : kPreAlarms) {
    zq_envet_filter& filter = filters.*rule.filter;
    // Switched off, a pre-alarm follows no episode, and so spends none of its interval.
    const bool present = filter.IsEnabled() && IsPresent(rule, result, filters);
    const uint32_t event = present ? filter.event() : 0;
    if (filter.GetPreWarnEnvent(event, speed_kmh)) {
      ZQ_LOG_DETAIL("Dms: ***************WARNING[dms]:pre Alarm %s", rule.label);
      RaiseDriverAlarm(rule.alarm, 0, kPreAlarmFlag);
    }
  }
}

void OnCheckDriverStatus(bool driver_missing) {
  constexpr uint8_t kDriverBack = 1;
  constexpr uint8_t kDriverLost = 2;
  // What the host was last told holds for the process, not for one start of the service.
  static std::optional<uint64_t> period_start_ms;
  static std::optional<bool> reported_missing;

  const std::optional<bool> missing =
      SamplePeriod(kDriverMissingWindow, driver_missing, period_start_ms);
  if (!missing || missing == reported_missing) return;
  reported_missing = missing;
  RaiseDriverAlarm(WarnAudio::kDriverPresenceChanged, 0, *missing ? kDriverLost : kDriverBack);
  ZQ_LOG_DETAIL("Dms: ***************WARNING[dms]:driver %s***************",
                *missing ? "loss" : "come back");
}

}  // namespace zq::rpc
