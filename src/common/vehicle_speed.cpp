#include "adas/vehicle_speed.h"

#include <algorithm>
#include <cmath>

namespace zq::vehicle {
namespace {

constexpr double kKmhPerMps = 3.6;

}  // namespace

bool CanReach(float from_kmh, float to_kmh, uint64_t elapsed_ms) {
  const double change_kmh = double{to_kmh} - double{from_kmh};
  const double rate_mps2 =
      change_kmh >= 0 ? SpeedModel::kMostAccelerationMps2 : SpeedModel::kMostBrakingMps2;
  // Each of two values that a fast sensor measured may be off by its noise, on top of what the
  // vehicle itself did between them.
  const double noise_kmh = 2 * SpeedModel::kNoise * std::max(double{from_kmh}, double{to_kmh});
  const double reach_kmh = SpeedModel::kRoundingKmh + noise_kmh +
                           rate_mps2 * kKmhPerMps * static_cast<double>(elapsed_ms) / 1000;
  return std::fabs(change_kmh) <= reach_kmh;
}

float SpeedSignal::Take(float reported_kmh, uint64_t now_ms) {
  // Judged against the latest report of any kind, so that a no value's hold counts the clock's
  // step back as no time too.
  const bool clock_back = m_HasSpeed && now_ms < m_LatestReportMs;
  if (clock_back) MoveBack(m_LatestReportMs - now_ms);
  m_LatestReportMs = now_ms;
  // A no value's hold is over whether or not a report came since: the report now is taken as it
  // stands, and the speed before the no value stays in hand to tell a false one from the signal.
  if (NoValueHoldIsOver(now_ms)) KeepSpeedBeforeNoValue(now_ms);
  if (!std::isfinite(reported_kmh) || reported_kmh >= SpeedModel::kNoValueKmh) {
    m_NoValue = m_HasSpeed;
    return speed_kmh(now_ms);
  }
  m_NoValue = false;
  const float kmh = std::clamp(reported_kmh, SpeedModel::kSlowestKmh, SpeedModel::kFastestKmh);
  const uint64_t previous_ms = m_PreviousReportMs;
  // On a clock that stands still or went back no change can be timed.
  const bool untimed = m_HasSpeed && (now_ms == previous_ms || clock_back);
  const bool clock_still = m_HasSpeed && now_ms == previous_ms;
  m_PreviousReportMs = m_LastValueMs = now_ms;
  if (!m_HasSpeed) {
    m_HasSpeed = true;
    m_Holding = false;
    if (m_Episode.open) m_Episode.after_kmh = kmh;
    m_HeldKmh = kmh;
    m_HeldReportedMs = now_ms;
    // After a no value, the speed before it is in hand to judge the value by.
    m_Provisional = m_Provisional && kmh > SpeedModel::kSlowestKmh;
    // Nothing tells when the sensor measured it, but it measures at least once a second.
    m_ValueSinceMs = now_ms - std::min<uint64_t>(now_ms, SpeedModel::kSlowestSensorMs);
    return speed_kmh(now_ms);
  }

  // The value after a fault, followed within reach for the distrust time, is the speed; a 0 keeps
  // the speed before it in hand for as long as it lasts, but readers get the 0: a jump's distrust
  // is over, whatever came after it.
  if (m_Episode.open && !m_Holding &&
      now_ms - m_Episode.followed_ms >= SpeedModel::kLongestDistrustMs) {
    if (m_HeldKmh > SpeedModel::kSlowestKmh) {
      m_Episode.open = false;
    } else {
      m_Episode.jump = false;
    }
  }
  const uint64_t measured_since_ms = MeasuredSinceMs(now_ms, previous_ms);
  const bool beyond_held = !CanReach(m_HeldKmh, kmh, now_ms - measured_since_ms);
  if (m_Provisional && !EndsEpisode(kmh, now_ms, beyond_held)) {
    if (!beyond_held) {
      // Followed within reach: the value taken as it stands was the signal, and what came before
      // it tells nothing more.
      m_Provisional = false;
      if (!m_Episode.jump) m_Episode.open = false;
    } else {
      // Nothing showed the value taken as it stands to be the signal: a report beyond its reach
      // is as likely the signal, and replaces it as it stands.
      TakeAsItStands(kmh, previous_ms, now_ms);
      return speed_kmh(now_ms);
    }
  }
  m_Provisional = false;
  if (EndsEpisode(kmh, now_ms, beyond_held)) {
    m_Holding = m_Episode.open = false;
    m_HeldKmh = m_Episode.before_kmh;
    m_ValueSinceMs = m_Episode.before_ms;
    Accept(kmh, previous_ms, true);
    m_HeldReportedMs = now_ms;
    return speed_kmh(now_ms);
  }
  if (!beyond_held) {
    // A fall that only hard braking seen by a slow sensor makes since the last report may be a
    // fault's (a 0, a low reading): the speed before it stays in hand to end it.
    if (!m_Holding && !m_Episode.open && kmh < m_HeldKmh &&
        !CanReach(m_HeldKmh, kmh, now_ms - previous_ms)) {
      OpenEpisode(kmh, false, now_ms);
    }
    m_Holding = false;
    Accept(kmh, previous_ms, true);
    m_HeldReportedMs = now_ms;
    return speed_kmh(now_ms);
  }

  // A fault begins a hold; an untimed one is no jump. And a report within a hold that no vehicle
  // could make from the value held out is a fault of its own, and begins the hold afresh. A fault
  // may have hidden that value's first samples, but the sensor measured it no longer than its
  // period before the report that first brought it.
  const bool new_fault = !m_Holding || (std::fabs(kmh - m_HoldLastKmh) > SpeedModel::kJumpKmh &&
                                        !CanReach(m_HoldLastKmh, kmh, now_ms - HoldMeasuredMs()));
  if (new_fault) {
    if (m_Holding && m_HeldKmh == SpeedModel::kSlowestKmh) {
      // What came out of a 0 was held only against a spike; a fault beyond its reach shows that
      // one of the two is the signal. Once reports have followed the value held out, it is; a
      // single report of it, with no speed before the 0 in hand, tells nothing, and the latest
      // is taken as it stands.
      if (m_HoldSinceMs == previous_ms &&
          (!m_Episode.open || m_Episode.before_kmh == SpeedModel::kSlowestKmh)) {
        m_Holding = m_Episode.open = false;
        TakeAsItStands(kmh, previous_ms, now_ms);
        return speed_kmh(now_ms);
      }
      Accept(m_HoldLastKmh, m_HoldLastMs, false);
      m_Episode.open = false;
    }
    m_Holding = true;
    m_HoldSinceMs = now_ms;
    m_HeldStill = 1;
    OpenEpisode(kmh, !untimed && IsJump(kmh, now_ms), now_ms);
  } else {
    m_HeldStill = clock_still ? m_HeldStill + 1 : 1;
    // A fault that drifts (an offset on a braking vehicle's speed) is told from its end by its
    // latest value, not by its first.
    if (m_Episode.open && !(kmh == SpeedModel::kSlowestKmh && m_Episode.jump)) {
      m_Episode.after_kmh = kmh;
    }
  }
  if (kmh != m_HoldLastKmh || new_fault) {
    m_HoldLastMs = previous_ms;
    m_HoldLastBroughtMs = now_ms;
  }
  m_HoldLastKmh = kmh;
  // Bounded by time; by a count only while the clock stands still, as then no time passes.
  if (now_ms - m_HoldSinceMs > SpeedModel::kLongestHoldMs ||
      m_HeldStill > SpeedModel::kStillClockReports) {
    m_Holding = false;
    Accept(kmh, m_HoldLastMs, false);
    m_HeldReportedMs = now_ms;
  }
  return speed_kmh(now_ms);
}

// The speed taken stays in hand as the speed before the no value, as a 0's does; a jump's
// distrust is over with the hold, but the speed before the jump is still the one to return to.
void SpeedSignal::KeepSpeedBeforeNoValue(uint64_t now_ms) {
  m_HasSpeed = m_Holding = m_NoValue = false;
  m_Provisional = true;
  if (m_Episode.open) {
    m_Episode.jump = false;
    m_Episode.followed_ms = now_ms;
  } else if (m_HeldKmh > SpeedModel::kSlowestKmh) {
    m_Episode = {true, false, m_HeldKmh, m_ValueSinceMs, m_HeldReportedMs, m_HeldKmh, now_ms};
  }
}

// A value taken as it stands is no speed to keep in hand before a 0.
void SpeedSignal::TakeAsItStands(float kmh, uint64_t previous_ms, uint64_t now_ms) {
  const bool in_hand = m_Episode.open;
  Accept(kmh, previous_ms, false);
  m_Episode.open = in_hand;
  m_HeldReportedMs = now_ms;
  m_Provisional = kmh > SpeedModel::kSlowestKmh;
}

uint64_t SpeedSignal::HoldMeasuredMs() const {
  return std::min(
      m_HoldLastMs,
      m_HoldLastBroughtMs - std::min(m_HoldLastBroughtMs, uint64_t{SpeedModel::kSlowestSensorMs}));
}

bool SpeedSignal::has_speed(uint64_t now_ms) const {
  return m_HasSpeed && !NoValueHoldIsOver(now_ms);
}

// Timed from the last report with a value; a clock gone back since took no time.
bool SpeedSignal::NoValueHoldIsOver(uint64_t now_ms) const {
  return m_NoValue && now_ms > m_LastValueMs && now_ms - m_LastValueMs > SpeedModel::kNoSpeedHoldMs;
}

float SpeedSignal::speed_kmh(uint64_t now_ms) const {
  if (!has_speed(now_ms)) return SpeedModel::kSlowestKmh;
  return IsJumping(now_ms) ? m_Episode.before_kmh : m_HeldKmh;
}

bool SpeedSignal::IsJumping(uint64_t now_ms) const {
  return has_speed(now_ms) && m_Episode.open && m_Episode.jump && now_ms >= m_Episode.followed_ms &&
         now_ms - m_Episode.followed_ms < SpeedModel::kLongestDistrustMs;
}

// The value held was measured after the report before the one that first brought it. And the
// sensor's samples are at most its period apart: by the report before this one it had not yet
// measured anew, or that report would have brought the new value (or a fault hid it). So a report
// may differ from the value held by what the vehicle does in the shorter of the two times.
uint64_t SpeedSignal::MeasuredSinceMs(uint64_t now_ms, uint64_t previous_ms) const {
  const uint64_t sample_since_ms =
      previous_ms > SpeedModel::kSlowestSensorMs ? previous_ms - SpeedModel::kSlowestSensorMs : 0;
  return std::min(now_ms, std::max(m_ValueSinceMs, sample_since_ms));
}

// However long a value has stood, it may be a stuck sensor's: a rise that the vehicle could have
// made since it last changed may be the honest value at the sensor's release.
bool SpeedSignal::IsJump(float kmh, uint64_t now_ms) const {
  const uint64_t age_ms =
      std::min<uint64_t>(now_ms - std::min(now_ms, m_ValueSinceMs), SpeedModel::kLongestAgeMs);
  return m_HeldKmh > SpeedModel::kSlowestKmh && kmh > m_HeldKmh + SpeedModel::kJumpKmh &&
         !CanReach(m_HeldKmh, kmh, age_ms);
}

// The sound signal again: a report within the vehicle's reach of the speed before the episode,
// and nearer it than the value since; or, once a fault's value has been taken, one that cannot
// follow that value; or, while a jump's value is held out, one that cannot follow it. Outside a
// jump, the speed before a fault older than kLongestFaultMs tells
// nothing of now, and the report is judged as it stands.
bool SpeedSignal::EndsEpisode(float kmh, uint64_t now_ms, bool beyond_held) const {
  if (!m_Episode.open) return false;
  // A 0 carries no evidence: once a rise out of a 0 has been taken, a 0 is not that 0 again but
  // a fault of its own.
  if (kmh == SpeedModel::kSlowestKmh && m_Episode.before_kmh == SpeedModel::kSlowestKmh &&
      m_HeldKmh > SpeedModel::kSlowestKmh) {
    return false;
  }
  // The speed before was measured no longer than the sensor's period before its last report.
  const uint64_t last_measured_ms =
      m_Episode.before_last_ms -
      std::min(m_Episode.before_last_ms, uint64_t{SpeedModel::kSlowestSensorMs});
  const uint64_t since_before_ms =
      now_ms - std::min(now_ms, std::max(m_Episode.before_ms, last_measured_ms));
  const uint64_t since_fault_ms = now_ms - std::min(now_ms, m_Episode.followed_ms);
  if (!m_Episode.jump && since_fault_ms > SpeedModel::kLongestFaultMs) return false;
  const bool nearer_before =
      std::fabs(kmh - m_Episode.before_kmh) < std::fabs(kmh - m_Episode.after_kmh);
  // Within a hold a report leaves the jump's value when it cannot follow it from the report before
  // the one that brought it: a wrong end costs little, as the report is taken only within reach of
  // the speed before.
  const bool left_jump =
      m_Holding ? m_Episode.jump && !CanReach(m_HoldLastKmh, kmh, now_ms - m_HoldLastMs)
                : beyond_held;
  const bool left_fault = m_HeldKmh > SpeedModel::kSlowestKmh && left_jump;
  return (nearer_before || left_fault) && CanReach(m_Episode.before_kmh, kmh, since_before_ms);
}

// A fault within an episode belongs to it: the speed before stays the one before the first. But a
// jump's speed before is the one taken when it came, and so is a 0's when the speed before was a
// 0, which could not tell the 0's end.
void SpeedSignal::OpenEpisode(float kmh, bool jump, uint64_t now_ms) {
  const bool zero_after_zero =
      kmh == SpeedModel::kSlowestKmh && m_Episode.before_kmh == SpeedModel::kSlowestKmh;
  if (!m_Episode.open || (jump && !m_Episode.jump) || zero_after_zero) {
    m_Episode = {true, jump, m_HeldKmh, m_ValueSinceMs, m_HeldReportedMs, kmh, now_ms};
    return;
  }
  if (kmh != SpeedModel::kSlowestKmh || !m_Episode.jump) m_Episode.after_kmh = kmh;
  m_Episode.jump = m_Episode.jump || jump;
  m_Episode.followed_ms = now_ms;
}

// A fall to 0 keeps the speed before it in hand until a speed within reach of the 0 is taken.
void SpeedSignal::Accept(float kmh, uint64_t previous_ms, bool within_reach) {
  if (kmh == m_HeldKmh) return;
  if (kmh == SpeedModel::kSlowestKmh && !m_Episode.open) {
    m_Episode = {true, false, m_HeldKmh, m_ValueSinceMs, m_HeldReportedMs, kmh, previous_ms};
  } else if (within_reach && m_HeldKmh == SpeedModel::kSlowestKmh && m_Episode.open &&
             !m_Episode.jump) {
    m_Episode.open = false;
  }
  if (m_Episode.open && !(kmh == SpeedModel::kSlowestKmh && m_Episode.jump)) {
    m_Episode.after_kmh = kmh;
  }
  m_HeldKmh = kmh;
  m_ValueSinceMs = previous_ms;
}

// A clock that went back took no time: the times kept go back with it, so that a fault held
// stays held for what is left of its time and the speed before it still ends it.
void SpeedSignal::MoveBack(uint64_t back_ms) {
  for (uint64_t* ms : {&m_ValueSinceMs, &m_PreviousReportMs, &m_LatestReportMs, &m_LastValueMs,
                       &m_HoldSinceMs, &m_HoldLastMs, &m_HoldLastBroughtMs, &m_HeldReportedMs,
                       &m_Episode.before_ms, &m_Episode.before_last_ms, &m_Episode.followed_ms}) {
    *ms = *ms > back_ms ? *ms - back_ms : 0;
  }
}

}  // namespace zq::vehicle
