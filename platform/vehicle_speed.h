// The vehicle's speed as real vehicles measure it and real hosts report it, and the one reading of
// it that the service and the layer both use. Any thread that owns its object; takes no lock.
// C++ only.
//
// What real hosts send, km/h:
// - A sensor (wheel pulses, the CAN bus, a satellite fix) updates every 0.02 to 1 s. The host
//   reports the vehicle state every 10 to 200 ms and repeats the sensor's last value between its
//   updates, in whole km/h.
// - The vehicle accelerates at up to 6 m/s² and brakes at up to 10 m/s²; it stops and goes, and
//   moves in steps as small as 1 km/h.
// - Faults last from 0.04 to 10 s: a sensor dead at 0, one that reads 255 (a bus's "no value"),
//   one stuck at its last value, one that jumps (a reset, spikes).
// - A host's clock may stand still over many reports, or go back once.
//
// So a report is judged against the speed last accepted and against how old that speed may be:
// repeats of one value do not make it fresher, since a slow sensor repeats what it measured up to a
// second before; but the sensor measures at least once a second, so a new value follows the one
// before by what the vehicle does in at most a second and the time since the last report. A report
// beyond what the vehicle can reach in that time is a fault: the accepted speed holds for at most
// kLongestHoldMs (or kStillClockReports reports while the clock stands still), and then the report
// is accepted, for the source has really changed. A report within reach of the speed before a fault
// ends that fault at once. A rise beyond reach of more than kJumpKmh is a jump (a reset of the
// source): it is distrusted while its fault lasts, for at most kLongestDistrustMs. A stuck sensor
// cannot be told from a steady vehicle and is followed.
//
// A value that is no finite number carries no speed: the accepted speed stands for kNoSpeedHoldMs,
// after which the vehicle counts as standing and the next report is taken as it stands.

#pragma once

#include <cstdint>

#include "adas/export.h"

namespace zq::vehicle {

/// The signals that real hosts send, and the bounds that follow from them.
struct SpeedModel {
  static constexpr uint32_t kSlowestSensorMs = 1000;
  static constexpr uint32_t kLongestReportGapMs = 200;
  static constexpr double kMostAccelerationMps2 = 6;
  static constexpr double kMostBrakingMps2 = 10;
  /// Whole km/h on the wire, and 1 km/h of sensor noise.
  static constexpr double kRoundingKmh = 2;
  static constexpr uint32_t kLongestHoldMs = 1000;
  /// As many reports as a host that reports 50 times a second sends in kLongestHoldMs.
  static constexpr uint32_t kStillClockReports = 50;
  /// The longest fault in the model, with room for the report that ends it.
  static constexpr uint32_t kLongestFaultMs = 10000 + 2 * kLongestReportGapMs;
  static constexpr double kJumpKmh = 24;
  static constexpr uint32_t kLongestDistrustMs = 5000;
  static constexpr uint32_t kNoSpeedHoldMs = 1000;
  static constexpr float kSlowestKmh = 0;
  static constexpr float kFastestKmh = 255;
};

/// One reader's view of one speed signal.
class ADAS_API SpeedSignal {
 public:
  /// Takes a report made at `now_ms` and returns the speed that holds from now, within
  /// kSlowestKmh .. kFastestKmh. Before the first finite report, kSlowestKmh.
  float Take(float reported_kmh, uint64_t now_ms);

  /// The speed that holds; false before the first finite report and after the signal was lost.
  [[nodiscard]] bool has_speed() const { return m_HasSpeed; }
  [[nodiscard]] float speed_kmh() const { return m_HasSpeed ? m_HeldKmh : SpeedModel::kSlowestKmh; }
  /// True while a jump of the source is distrusted, at `now_ms`.
  [[nodiscard]] bool IsJumping(uint64_t now_ms) const;

 private:
  /// A change the vehicle cannot make, or could make only braking hard with a slow sensor, and the
  /// speed before it, for telling the end of a fault from a new one.
  struct Episode {
    float before_kmh = 0;
    uint64_t before_ms = 0;  ///< No later than when `before_kmh` was measured.
    uint64_t since_ms = 0;
    bool jump = false;
  };

  [[nodiscard]] uint64_t HeldSinceMs(uint64_t now_ms, uint64_t previous_ms) const;
  float Accept(float kmh, uint64_t now_ms);
  void Restart(float kmh, uint64_t now_ms);

  bool m_HasSpeed = false;
  float m_HeldKmh = 0;
  uint64_t m_MeasuredNoEarlierMs = 0;  ///< The report before the one that first brought it.
  uint64_t m_PreviousReportMs = 0;
  uint64_t m_LastFiniteMs = 0;
  bool m_Holding = false;
  uint64_t m_HoldSinceMs = 0;
  float m_HoldFirstKmh = 0;  ///< The report that began the hold.
  uint32_t m_StillReports = 0;
  bool m_InEpisode = false;
  Episode m_Episode;
};

/// Whether `to_kmh` can follow `from_kmh` measured `elapsed_ms` before.
[[nodiscard]] ADAS_API bool CanReach(float from_kmh, float to_kmh, uint64_t elapsed_ms);

}  // namespace zq::vehicle
