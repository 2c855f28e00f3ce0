#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace zq::rpc {

/// What the host configures for one kind of warning.
struct AlarmLimits {
  uint32_t interval_ms = 0;  ///< Least time from one warning to the next.
  uint32_t min_speed_kmh = 0;
  uint32_t max_speed_kmh = 180;  ///< Not applied by the plain, distraction and pre-alarm checks.
  uint8_t enable = 2;            ///< The host's switch, 0 = off. The filter's owner applies it.
  uint32_t min_count = 1;        ///< Observations needed before a warning.
  uint32_t hold_ms = 0;          ///< How long the event must last, for the checks that time it.
  uint32_t trigger_frames = 1;   ///< The frame of a run on which CheckWarnEvent fires.
  uint32_t miss_tolerance = 0;   ///< Frames without the event that end such a run.
  uint32_t pre_alarm_hold_ms = 0;
  uint32_t pre_alarm_interval_ms = 0;
  bool separate_swing_pairs = false;  ///< Distraction: left/right and up/down warn independently.
};

/// The host gives intervals in seconds, and 0 counts as 1.
constexpr uint32_t HostSecondsToMs(uint32_t seconds) { return std::max(seconds, 1u) * 1000; }

/// The algorithm layer reports an event in every frame that shows it. This filter, one per kind
/// of warning, reduces those reports to the warnings that the driver should hear.
///
/// The checks run on the channel's worker thread while other threads change the limits, so every
/// operation locks. None calls out, which makes the lock safe to take under any other.
class zq_envet_filter {
 public:
  /// Every check answers this when the warning is due; its interval starts at that moment.
  static constexpr int kWarn = 0;

  explicit zq_envet_filter(uint32_t event, uint32_t interval_ms = 0);

  [[nodiscard]] uint32_t event() const { return m_Event; }
  [[nodiscard]] AlarmLimits limits() const;
  [[nodiscard]] bool IsEnabled() const { return limits().enable != 0; }

  /// Lets `change` edit the limits as one step. The history of warnings stays.
  template <typename Change>
  void Configure(Change change) {
    const std::lock_guard lock(m_Mutex);
    change(m_Limits);
  }
  void SetIntervalAndMinSpeed(uint32_t interval_ms, uint32_t min_speed_kmh);
  void SetEnable(uint8_t enable);

  /// The plain check. Refusals: -1 inside the interval or too few observations, 1 too slow,
  /// 5 another event. `tag` only identifies the caller in the log.
  int GetWarnEnvent(uint32_t event, uint32_t speed_kmh, int tag);

  /// Also applies the maximum speed, and counts no observations inside the interval. Refusals:
  /// -1 another event, 2 inside the interval, 3 too few observations, 1 too slow, 4 too fast.
  int GetWarnEnventExt(uint32_t event, uint32_t speed_kmh, int tag);

  /// The distraction check; a warning's tick goes to `warn_time_ms`, for ShareWarning on the
  /// other directions. Refusals: 1 too slow, -1 otherwise.
  int GetWarnEnventDDW(uint32_t event, uint32_t speed_kmh, uint64_t* warn_time_ms);

  /// The lane-departure check, with the refusals of GetWarnEnventExt. All filters share its
  /// history: a departure to one side starts the interval of the other side too.
  int GetWarnEnventLdwExt(uint32_t event, uint32_t speed_kmh);

  /// True when an event that must last `hold_ms` is due. Call it for every result, with `event` 0
  /// when the result lacks it. Outside the speed window an episode neither starts nor ends.
  bool GetHeldWarnEnvent(uint32_t event, uint32_t speed_kmh);

  /// True when a pre-alarm is due. Call it for every result, with `event` 0 when it lacks it.
  bool GetPreWarnEnvent(uint32_t event, uint32_t speed_kmh);

  /// True on the one frame at which a run of frames with the event reaches `trigger_frames`.
  bool CheckWarnEvent(uint32_t masked_event);

  /// For rules that judge whole episodes: takes one when the interval is over and the vehicle is
  /// fast enough. The rule starts the interval with RestartInterval when the episode ends.
  bool AcceptEpisode(uint32_t speed_kmh);
  void RestartInterval();

  /// Counts the interval from a warning that a related filter gave at `warn_time_ms`.
  void ShareWarning(uint64_t warn_time_ms);

  /// Takes over a warning given `span_s` ago, before the service started; 0 means none.
  void RestoreSpan(uint32_t span_s);

  /// Takes back the warning that the last check found due, when a later check of the owner
  /// withholds it (a speed in doubt, a standing vehicle, an object that is not the driver's): the
  /// warning uses up neither its interval, nor its count, nor its run of frames, and so is due
  /// again on the next result while its cause lasts. True for the first warning withheld after
  /// one that was not, to log the reason once. Call it only right after a check that said due.
  bool Withdraw();

 private:
  /// An unbroken run of observations.
  struct Episode {
    bool running = false;
    uint64_t start_ms = 0;

    /// Notes an observation and tells whether the episode has lasted `hold_ms`.
    bool HasLasted(uint64_t now_ms, uint32_t hold_ms);
  };

  [[nodiscard]] bool InsideInterval(uint64_t last_warning_ms, uint64_t now_ms) const;
  bool Matches(uint32_t event);
  int JudgePlain(bool has_warned, uint32_t speed_kmh, uint64_t now_ms);
  int JudgeExtended(bool has_warned, uint64_t last_warning_ms, uint32_t speed_kmh, uint64_t now_ms);
  void NoteWarning(uint64_t now_ms);
  /// After a refusal for speed: the run stays open, so that a cause that lasts is warned of at its
  /// next frame once the speed is inside the window, and no single speed at the run's onset
  /// silences it.
  void ReopenRunAfterSpeedRefusal();
  /// For Withdraw: where a shared history of warnings was before a warning changed it.
  void NoteSharedHistory(bool& has_warned, uint64_t* last_warning_ms = nullptr);
  void GuardClock(int tag, const char* tag_separator, uint64_t now_ms);

  const uint32_t m_Event;
  mutable std::mutex m_Mutex;
  AlarmLimits m_Limits;

  bool m_Warned = false;
  bool m_WarnedExt = false;
  uint64_t m_LastWarningMs = 0;
  uint64_t m_SpanOffsetMs = 0;  ///< The part of the interval that passed before the start.
  uint64_t m_PreviousCallMs = 0;
  uint32_t m_Count = 0;
  Episode m_Held;

  uint32_t m_HitRun = 0;
  uint32_t m_MissRun = 0;
  bool m_RunFired = false;  ///< CheckWarnEvent fired on the latest result.

  /// What a warning changed, so that Withdraw can put it back.
  struct Undo {
    bool warned = false;
    bool warned_ext = false;
    uint64_t last_warning_ms = 0;
    uint64_t span_offset_ms = 0;
    uint32_t count = 0;
    bool* shared_flag = nullptr;  ///< Of the process-wide history, when the check uses it.
    bool shared_flag_was = false;
    uint64_t* shared_time_ms = nullptr;
    uint64_t shared_time_was_ms = 0;
  };
  std::optional<Undo> m_Undo;
  bool m_Withheld = false;        ///< The latest warning due was withdrawn.
  bool m_WithheldBefore = false;  ///< And so was the one before it.

  Episode m_PreAlarm;
  bool m_PreAlarmFired = false;
  uint64_t m_LastPreAlarmMs = 0;
};

/// Marks while the speed's source has jumped: a rise that no vehicle can make (a reset of the
/// source), for as long as its fault lasts and at most 5 s. The objects withhold their warnings
/// meanwhile, which come when it is over if their cause lasts. The vehicle's speed model
/// (adas/vehicle_speed.h) tells the jump; a real signal, however slow its sensor, never makes
/// one. Fed on the algorithm manager's thread every 200 ms and read on the workers.
class zq_speed_jump_filter {
 public:
  /// `speed_kmh` is for the log only.
  void SetCurSpeed(uint32_t speed_kmh, bool jumping);
  [[nodiscard]] bool IsJumping() const { return m_Jumping; }

 private:
  std::atomic<bool> m_Jumping{false};
  uint32_t m_LastSpeedKmh = 0;  ///< The speed of the call before, for the log; manager thread only.
};

}  // namespace zq::rpc
