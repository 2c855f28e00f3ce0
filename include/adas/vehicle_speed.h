// The vehicle's speed as real vehicles measure it and real hosts report it, and the one reading of
// it that the service and the layer both use; it is the system's own and not offered to hosts. Any
// thread that owns its object; takes no lock. C++ only.
//
// What real hosts send, km/h: a sensor (wheel pulses or the CAN bus every 20 to 100 ms with 2 % of
// noise, a satellite fix every second, a gateway that repeats its last value while a message is
// missing) that measures at least once a second, reported every 10 ms to 1 s as the sensor's last
// value in whole km/h; a vehicle that accelerates at up to 6 m/s² and brakes at up to 10 m/s²;
// faults from 0.04 s to minutes: a sensor that reads 0 until it is ready or while it is dead, 255
// (a bus's "no value"), a value stuck while the vehicle changes speed, spikes, and a clock that
// stands still or goes back.
//
// The reading rests on these principles:
// - Reach. A report is taken when the vehicle could have made the change since the value held was
//   measured: no longer ago than the report before the one that first brought it, and, since the
//   sensor measures at least once a second, no longer ago than a second before the last report.
//   A report beyond that reach is a fault: the value held stands for at most kLongestHoldMs of the
//   channel's time (kStillClockReports reports while the clock stands still), then the report is
//   taken, for the source has really changed.
// - The speed before a fault ends it. A fault, and a fall that only a slow sensor's hard brake
//   explains, keep the speed before them in hand for up to kLongestFaultMs. A report nearer that
//   speed than the value since, and within the vehicle's reach of it, or, once a fault's value has
//   been taken, one that cannot follow that value but can follow the speed before, is the sound
//   signal again and is taken at once. The speed before counts as measured no longer than the
//   sensor's period before its last report, so that a spike during a hard brake is not within
//   reach of a speed that stood long before the brake. A fault within another's hold holds afresh;
//   a value within a hold is timed from no later than the sensor's period before the report that
//   first brought it, since the fault may have hidden its first samples.
// - 0 is never part of a jump. A 0 carries no evidence of a reset: a fall to 0 is a stop or a dead
//   sensor, and a rise out of 0, from the start or after a stop of any length, is a move-off with a
//   sensor that was not ready. The speed before the 0 stays in hand until a speed is taken again;
//   once a rise out of a 0 is taken, a later 0 is a fault of its own, told from its end by the
//   speed taken, not by the first 0.
// - A jump is a rise of more than kJumpKmh beyond what the vehicle could have reached since the
//   value held last changed, counted up to kLongestAgeMs: so a stuck value's release is no jump.
//   While a jump is distrusted, readers get the speed before it; the jump's value is followed, and
//   once it has been followed within reach for kLongestDistrustMs it is the speed. A later fault is
//   judged afresh.
// - kNoValueKmh is no value, as a non-number is: the speed taken stands for kNoSpeedHoldMs of the
//   channel's time after the last report with a value, then the vehicle is of unknown speed, read
//   as kSlowestKmh, until the next report, which is taken as it stands. The hold ends at its time
//   whether or not another report comes: readers ask the model at a time. The speed before the no
//   value stays in hand, as a 0's does.
// - A value taken with nothing to judge it by is provisional. The first value after a no value's
//   hold, and, when a report beyond its reach follows a rise out of a 0 with no speed before it,
//   the later of the two, are taken as they stand: either may be the false one. Such a value stands
//   until a report falls within its reach, and then it is the signal and the speed before it is
//   let go; a report beyond its reach while it stands so is taken in its place at once, with no
//   hold and no jump, and stands so in turn, unless it returns within reach to the speed before,
//   which is the sound signal again. So a lone false report is read for that report only.
// - A clock that goes back, behind the latest report with or without a value, counts as taking no
//   time, and the judging goes on from where it was: no stamps make a hold last longer than its
//   time of the clock's running. A change on a clock that stands still or went back cannot be
//   timed, so it is held but no jump.
//
// What these principles lose: a false value repeated after a no value or a not-ready 0 is within
// its own reach, so it is taken; after a not-ready 0 it is held first, like any rise out of a 0
// beyond reach. The true speed after it is then a fault of its own, held for kLongestHoldMs. A
// stuck sensor cannot be told from a steady vehicle, so it is followed, and the value at its
// release, beyond the reach of the sensor's last second, is held like any fault before it is taken;
// so is a rise out of a 0 beyond that reach, and the rise after a 0 longer than kLongestFaultMs. A
// spike out of a standing 0, out of a value that stood still long enough to reach it, or within
// what the vehicle reaches over the sensor's last second and the sensor's noise (about 25 km/h and
// 4 % of the speed with 0.1 s reports), is no jump: it is taken once it has lasted the hold, or at
// once, and its end may be held like a fault. So on a steady cruise a spike of 25 to 200 km/h that
// lasts longer than kLongestHoldMs is the speed for the rest of its length, with the warnings that
// speed allows: reach from a value's age, which lets a stuck sensor's release through, cannot tell
// the two apart. A fall to 0 ends at once only while the vehicle still goes faster than half the
// speed before it; slower, the return is a rise out of 0 and may be held. A host that reports once
// a second and steps its clock back during a hard start can make the next rise a jump. With a
// sensor that measures, or a host that reports, once a second, the end of a spike of 25 to 32 km/h
// during a hard start is a fall that a hard brake explains: it is not seen, and readers keep the
// speed before the spike for the distrust time. During a hard brake so seen, a spike within the
// last second's reach of the value since is taken, and the brake's next step after it is held.

#pragma once

#include <cstdint>

namespace zq::vehicle {

/// The signals that real hosts send, and the bounds that follow from them.
struct SpeedModel {
  static constexpr uint32_t kSlowestSensorMs = 1000;
  static constexpr double kMostAccelerationMps2 = 6;
  static constexpr double kMostBrakingMps2 = 10;
  /// Whole km/h on the wire, and 1 km/h of the sensor's quantisation.
  static constexpr double kRoundingKmh = 2;
  /// A fast sensor's noise, a fraction of the speed either way.
  static constexpr double kNoise = 0.02;
  static constexpr uint32_t kLongestHoldMs = 1000;
  /// As many reports as a host that reports 50 times a second sends in kLongestHoldMs.
  static constexpr uint32_t kStillClockReports = 50;
  /// How far back a value's age counts toward what the vehicle could have reached since.
  static constexpr uint32_t kLongestAgeMs = 10000;
  /// How long the speed before a fault is kept for telling its end.
  static constexpr uint32_t kLongestFaultMs = 30000;
  static constexpr double kJumpKmh = 24;
  static constexpr uint32_t kLongestDistrustMs = 5000;
  static constexpr uint32_t kNoSpeedHoldMs = 1000;
  static constexpr float kNoValueKmh = 255;
  static constexpr float kSlowestKmh = 0;
  static constexpr float kFastestKmh = 254;
};

/// One reader's view of one speed signal.
class SpeedSignal {
 public:
  /// Takes a report made at `now_ms` and returns the speed that holds from now, within
  /// kSlowestKmh .. kFastestKmh. Before the first report with a value, kSlowestKmh.
  float Take(float reported_kmh, uint64_t now_ms);

  /// Whether a speed holds at `now_ms`: false before the first report with a value, and once a
  /// no value's hold is over, whether or not a report came since.
  [[nodiscard]] bool has_speed(uint64_t now_ms) const;
  /// The speed that holds at `now_ms`: a jump's distrust ends at its time, not at the next report.
  [[nodiscard]] float speed_kmh(uint64_t now_ms) const;
  /// True while a jump of the source is distrusted, at `now_ms`.
  [[nodiscard]] bool IsJumping(uint64_t now_ms) const;

 private:
  /// A fault, or a fall to 0, and the speed before it, for telling its end from a new fault.
  struct Episode {
    bool open = false;
    bool jump = false;
    float before_kmh = 0;
    uint64_t before_ms = 0;       ///< No later than when `before_kmh` was measured.
    uint64_t before_last_ms = 0;  ///< The last report that carried `before_kmh`.
    float after_kmh = 0;          ///< The value since; a 0 within a jump leaves the jump's value.
    uint64_t followed_ms = 0;     ///< Since when the value after it has been followed within reach.
  };

  [[nodiscard]] bool NoValueHoldIsOver(uint64_t now_ms) const;
  [[nodiscard]] uint64_t MeasuredSinceMs(uint64_t now_ms, uint64_t previous_ms) const;
  [[nodiscard]] bool IsJump(float kmh, uint64_t now_ms) const;
  /// No later than when the last value held out was measured.
  [[nodiscard]] uint64_t HoldMeasuredMs() const;
  [[nodiscard]] bool EndsEpisode(float kmh, uint64_t now_ms, bool beyond_held) const;
  void OpenEpisode(float kmh, bool jump, uint64_t now_ms);
  void KeepSpeedBeforeNoValue(uint64_t now_ms);
  void TakeAsItStands(float kmh, uint64_t previous_ms, uint64_t now_ms);
  void Accept(float kmh, uint64_t previous_ms, bool within_reach);
  void MoveBack(uint64_t back_ms);

  bool m_HasSpeed = false;
  bool m_NoValue = false;  ///< The last report carried no value, and a speed held before it.
  float m_HeldKmh = 0;
  uint64_t m_ValueSinceMs = 0;  ///< The report before the one that first brought the value held.
  uint64_t m_PreviousReportMs = 0;  ///< The last report with a value.
  uint64_t m_LatestReportMs = 0;    ///< The last report of any kind, with or without a value.
  uint64_t m_LastValueMs = 0;
  bool m_Holding = false;
  /// The value held was taken as it stands, and no report since has fallen within its reach.
  bool m_Provisional = false;
  uint64_t m_HoldSinceMs = 0;
  uint32_t m_HeldStill = 0;  ///< Reports held since the clock last moved.
  float m_HoldLastKmh = 0;   ///< The last report held out, and the report before it brought it.
  uint64_t m_HoldLastMs = 0;
  uint64_t m_HoldLastBroughtMs = 0;  ///< The report that first brought the last value held out.
  uint64_t m_HeldReportedMs = 0;     ///< The last report that carried the value held.
  Episode m_Episode;
};

/// Whether `to_kmh` can follow `from_kmh` measured `elapsed_ms` before.
[[nodiscard]] bool CanReach(float from_kmh, float to_kmh, uint64_t elapsed_ms);

}  // namespace zq::vehicle
