#include "platform/vehicle_speed.h"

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
  const double reach_kmh =
      SpeedModel::kRoundingKmh + rate_mps2 * kKmhPerMps * static_cast<double>(elapsed_ms) / 1000;
  return std::fabs(change_kmh) <= reach_kmh;
}

float SpeedSignal::Take(float reported_kmh, uint64_t now_ms) {
  if (!std::isfinite(reported_kmh)) {
    // A clock that went back gives a huge age, and so loses the speed too.
    if (m_HasSpeed && now_ms - m_LastFiniteMs > SpeedModel::kNoSpeedHoldMs) {
      m_HasSpeed = m_Holding = m_InEpisode = false;
    }
    return speed_kmh();
  }
  const float kmh = std::clamp(reported_kmh, SpeedModel::kSlowestKmh, SpeedModel::kFastestKmh);
  const uint64_t previous_ms = m_PreviousReportMs;
  const bool clock_went_back = now_ms < previous_ms;
  m_StillReports = m_HasSpeed && now_ms == previous_ms ? m_StillReports + 1 : 0;
  m_PreviousReportMs = m_LastFiniteMs = now_ms;
  if (!m_HasSpeed || clock_went_back) {
    Restart(kmh, now_ms);
    return kmh;
  }
  if (m_InEpisode && now_ms - m_Episode.since_ms > SpeedModel::kLongestFaultMs) {
    m_InEpisode = false;
  }

  // A report nearer the speed before a fault than the speed since, and within reach of the one
  // before, is the signal sound again.
  if (m_InEpisode && !m_Holding &&
      std::fabs(kmh - m_Episode.before_kmh) < std::fabs(kmh - m_HeldKmh) &&
      CanReach(m_Episode.before_kmh, kmh, now_ms - m_Episode.before_ms)) {
    m_InEpisode = false;
    return Accept(kmh, previous_ms);
  }
  const uint64_t held_since_ms = HeldSinceMs(now_ms, previous_ms);
  if (CanReach(m_HeldKmh, kmh, now_ms - held_since_ms)) {
    if (m_Holding) {
      // Back near the speed held through the fault, the fault is over; the fault's own value,
      // within reach now that time has passed, is taken as the hold's end would take it.
      m_Holding = false;
      if (std::fabs(kmh - m_HeldKmh) < std::fabs(kmh - m_HoldFirstKmh)) m_InEpisode = false;
    } else if (!m_InEpisode && kmh < m_HeldKmh - SpeedModel::kJumpKmh &&
               !CanReach(m_HeldKmh, kmh, now_ms - previous_ms)) {
      // Only hard braking reported by a slow sensor falls this far since the last report; so
      // might a dead sensor.
      m_InEpisode = true;
      m_Episode = {m_HeldKmh, held_since_ms, now_ms, false};
    }
    return Accept(kmh, previous_ms);
  }

  if (!m_Holding) {
    m_Holding = true;
    m_HoldSinceMs = now_ms;
    m_HoldFirstKmh = kmh;
    m_StillReports = 0;
    m_InEpisode = true;
    m_Episode = {m_HeldKmh, held_since_ms, now_ms, false};
    if (kmh > m_HeldKmh + SpeedModel::kJumpKmh) m_Episode.jump = true;
  }
  // Bounded by time; by a count only while the clock stands still, as then no time passes.
  if (now_ms - m_HoldSinceMs > SpeedModel::kLongestHoldMs ||
      m_StillReports > SpeedModel::kStillClockReports) {
    m_Holding = false;
    return Accept(kmh, previous_ms);
  }
  return m_HeldKmh;
}

bool SpeedSignal::IsJumping(uint64_t now_ms) const {
  return m_InEpisode && m_Episode.jump && now_ms >= m_Episode.since_ms &&
         now_ms - m_Episode.since_ms < SpeedModel::kLongestDistrustMs;
}

// The value held was measured after the report before the one that first brought it. And the
// sensor's samples are at most its period apart: by the report before this one it had not yet
// measured anew, or that report would have brought the new value (or a fault hid it). So a report
// may differ from the value held by what the vehicle does in the shorter of the two times.
uint64_t SpeedSignal::HeldSinceMs(uint64_t now_ms, uint64_t previous_ms) const {
  const uint64_t sample_since_ms =
      previous_ms > SpeedModel::kSlowestSensorMs ? previous_ms - SpeedModel::kSlowestSensorMs : 0;
  return std::min(now_ms, std::max(m_MeasuredNoEarlierMs, sample_since_ms));
}

float SpeedSignal::Accept(float kmh, uint64_t previous_ms) {
  if (kmh != m_HeldKmh) {
    m_HeldKmh = kmh;
    m_MeasuredNoEarlierMs = previous_ms;
  }
  return kmh;
}

void SpeedSignal::Restart(float kmh, uint64_t now_ms) {
  m_HasSpeed = true;
  m_Holding = m_InEpisode = false;
  m_StillReports = 0;
  m_HeldKmh = kmh;
  m_MeasuredNoEarlierMs = now_ms;
}

}  // namespace zq::vehicle
