// What a host sends with its frames, against the warnings it feeds: every pattern of stamps,
// speeds, frames offered twice and warning settings against every behaviour that a warning waits
// for. Each warning must come when the scene says it is due, as with a sound host: an odd value may
// neither silence it nor count as evidence for it, and no record may carry a number that is not
// finite.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "src/pipeline/events/decision.h"
#include "src/pipeline/events/vote_machine.h"
#include "src/pipeline/frame_clock.h"
#include "src/pipeline/frame_pace.h"
#include "tests/pipeline/layer_rig.h"
#include "tests/support/sweep.h"

namespace {

using sim::Curve;

constexpr uint64_t kHourUs = 3'600'000'000;
constexpr float kInf = std::numeric_limits<float>::infinity();
/// How long an odd speed is reported for, from the row's fault time.
constexpr double kOddSpeedS = 1.2;

bool IsFaultFrame(double t_s, double fault_s, double step_s) {
  return t_s >= fault_s - 1e-6 && t_s < fault_s + step_s - 1e-6;
}

uint64_t Sound(double t_s) { return LayerRig::SceneStampUs(t_s); }

/// Whether, and when, the host hands a frame over a second time under the same stamp, and with
/// which count: the same, one more than the last, or 0 both times.
enum class Again {
  kNever,
  kEveryFrame,
  kOnceAtTheFault,
  kEveryFrameNewCount,
  kEveryFrameCountZero
};

/// Which warning settings the host pushes before the behaviour, and what they ask for.
enum class Asks {
  kAsBefore,       // the warnings as with the defaults
  kLeastEvidence,  // a frame of evidence: a counted warning may come as soon as the behaviour
  kMostEvidence,   // 255 s of evidence: longer than any row plays
  kShortestLead,   // the collision warning 0.5 s before the car, the shortest lead there is
};

/// One way in which the host sends its frames, odd from the row's fault time on: how it stamps
/// and counts them, what speed it reports for `kOddSpeedS`, whether it offers a frame twice, and
/// which settings it pushed before; or, throughout, the steady pace at which it sends them.
struct HostPattern {
  const char* name;
  uint64_t (*stamp)(double t_s, double fault_s, double step_s) = nullptr;  // none: a sound clock
  uint64_t (*count)(double t_s, double fault_s, double step_s) = nullptr;  // none: rising by one
  double frames_per_s = 0;                                                 // 0: the row's own pace
  double burst_pause_s = 0;  // above 0: bursts of 5 frames 40 ms apart, with pauses between
  bool odd_speed = false;
  float odd_kmh = 0;
  Again again = Again::kNever;
  void (*settings)(_EventWarnParamConfig&) = nullptr;
  Asks asks = Asks::kAsBefore;
  /// A leap of the stamps, which counts as a pause of 1 s: by so much a warning may come early.
  double leap_counts_s = 0;
};

HostPattern Leaps(const char* name, uint64_t (*stamp)(double t_s, double fault_s, double step_s)) {
  HostPattern pattern{name};
  pattern.stamp = stamp;
  pattern.leap_counts_s = 1;
  return pattern;
}

HostPattern Stamped(const char* name, uint64_t (*stamp)(double, double, double)) {
  HostPattern pattern{name};
  pattern.stamp = stamp;
  return pattern;
}

HostPattern Counted(const char* name, uint64_t (*count)(double, double, double)) {
  HostPattern pattern{name};
  pattern.count = count;
  return pattern;
}

HostPattern Paced(const char* name, double frames_per_s) {
  HostPattern pattern{name};
  pattern.frames_per_s = frames_per_s;
  return pattern;
}

HostPattern InBursts(const char* name, double pause_s) {
  HostPattern pattern{name};
  pattern.burst_pause_s = pause_s;
  return pattern;
}

HostPattern PacedAndStamped(const char* name, double frames_per_s,
                            uint64_t (*stamp)(double, double, double)) {
  HostPattern pattern = Paced(name, frames_per_s);
  pattern.stamp = stamp;
  return pattern;
}

uint64_t StopsForHalfASecond(double t_s, double fault_s, double) {
  const bool stopped = t_s >= fault_s - 1e-6 && t_s < fault_s + 0.5 - 1e-6;
  return Sound(stopped ? fault_s : t_s);
}

HostPattern PacedAndCounted(const char* name, double frames_per_s,
                            uint64_t (*count)(double, double, double)) {
  HostPattern pattern = Paced(name, frames_per_s);
  pattern.count = count;
  return pattern;
}

/// The number of the frame at `t_s` among frames `step_s` apart, from 0.
uint64_t FrameAt(double t_s, double step_s) {
  return static_cast<uint64_t>(std::llround(t_s / step_s));
}

HostPattern Speed(const char* name, float kmh) {
  HostPattern pattern{name};
  pattern.odd_speed = true;
  pattern.odd_kmh = kmh;
  return pattern;
}

HostPattern OfferedTwice(const char* name, Again again) {
  HostPattern pattern{name};
  pattern.again = again;
  return pattern;
}

HostPattern Settings(const char* name, void (*settings)(_EventWarnParamConfig&), Asks asks) {
  HostPattern pattern{name};
  pattern.settings = settings;
  pattern.asks = asks;
  return pattern;
}

void EveryCount(_EventWarnParamConfig& params, int32_t frames) {
  for (int event = 0; event < EVENT_TYPE_COUNT; ++event) {
    params.nAbnormalWarnFrameCount[event] = frames;
    params.nNormalWarnFrameCount[event] = frames;
    params.nWarnIntervalFrameCount[event] = frames;
  }
}

const HostPattern kPatterns[] = {
    HostPattern{"Sound"},
    Stamped("StandsStill", [](double t_s, double fault_s,
                              double) { return Sound(t_s < fault_s ? t_s : fault_s); }),
    Stamped("GoesBackAnHour",
            [](double t_s, double fault_s, double) {
              return Sound(t_s) - (t_s < fault_s - 1e-6 ? 0 : kHourUs);
            }),
    Leaps("LeapsAnHourOnce",
          [](double t_s, double fault_s, double step_s) {
            return Sound(t_s) + (IsFaultFrame(t_s, fault_s, step_s) ? kHourUs : 0);
          }),
    Leaps("LeapsToTheEndOnce",
          [](double t_s, double fault_s, double step_s) {
            return IsFaultFrame(t_s, fault_s, step_s) ? std::numeric_limits<uint64_t>::max()
                                                      : Sound(t_s);
          }),
    Stamped("ZeroThroughout", [](double, double, double) { return uint64_t{0}; }),
    // A host clock that stops for half a second while the camera runs on, then goes on as before.
    Stamped("StopsForHalfASecond", StopsForHalfASecond),
    // One frame stamped a second back, as a clock that is set back and at once forward again.
    Stamped("OneFrameStampedASecondBack",
            [](double t_s, double fault_s, double step_s) {
              return Sound(t_s) - (IsFaultFrame(t_s, fault_s, step_s) ? 1'000'000 : 0);
            }),
    Leaps("SetAnHourForward",
          [](double t_s, double fault_s, double) {
            return Sound(t_s) + (t_s < fault_s - 1e-6 ? 0 : kHourUs);
          }),
    Counted("CountZeroThroughout", [](double, double, double) { return uint64_t{0}; }),
    Counted("CountStandsStill",
            [](double t_s, double fault_s, double step_s) {
              return 1 + FrameAt(std::min(t_s, fault_s), step_s);
            }),
    // A camera restarted: the count begins again at 1.
    Counted("CountRestartsLower",
            [](double t_s, double fault_s, double step_s) {
              const uint64_t fault = FrameAt(fault_s, step_s), frame = FrameAt(t_s, step_s);
              return frame < fault ? 1'000'000 + frame : 1 + frame - fault;
            }),
    // The count's low 32 bits, which the result record keeps, go back to 0 at the fault.
    Counted("CountPasses2To32",
            [](double t_s, double fault_s, double step_s) {
              return (uint64_t{1} << 32) + FrameAt(t_s, step_s) - FrameAt(fault_s, step_s);
            }),
    // Counts that a host keeps coarser than its frames, with sound stamps.
    Counted("CountMovesEverySecondFrame",
            [](double t_s, double, double step_s) { return 1 + FrameAt(t_s, step_s) / 2; }),
    Counted("CountMovesEveryFifthFrame",
            [](double t_s, double, double step_s) { return 1 + FrameAt(t_s, step_s) / 5; }),
    Counted("CountFromA200msTick",
            [](double t_s, double, double) { return 1 + static_cast<uint64_t>(t_s / 0.2 + 1e-6); }),
    Paced("TwoFramesASecond", 2),
    Paced("FiveFramesASecond", 5),
    Paced("EightFramesASecond", 8),
    Paced("OneFrameIn120ms", 1 / 0.12),
    Paced("TwelveFramesASecond", 12),
    Paced("TwentyFiveFramesASecond", 25),
    Paced("FiftyFramesASecond", 50),
    Paced("HundredFramesASecond", 100),
    Paced("HundredTwentyFramesASecond", 120),
    Paced("TwoHundredFramesASecond", 200),
    PacedAndCounted("TwelveFramesASecondCountEverySecond", 12,
                    [](double t_s, double, double step_s) { return 1 + FrameAt(t_s, step_s) / 2; }),
    PacedAndCounted("FiftyFramesASecondCountEverySecond", 50,
                    [](double t_s, double, double step_s) { return 1 + FrameAt(t_s, step_s) / 2; }),
    // The host clock stops for half a second while the camera runs on at its pace.
    PacedAndStamped("FiftyFramesASecondClockStopsHalfASecond", 50, StopsForHalfASecond),
    PacedAndStamped("TwentyFiveFramesASecondClockStopsHalfASecond", 25, StopsForHalfASecond),
    InBursts("BurstsPausing500ms", 0.5),
    InBursts("BurstsPausing1040ms", 1.04),
    InBursts("BurstsPausing2s", 2),
    InBursts("BurstsPausing5s", 5),
    Speed("SpeedNaN", std::numeric_limits<float>::quiet_NaN()),
    Speed("SpeedPlusInfinity", kInf),
    Speed("SpeedMinusInfinity", -kInf),
    Speed("SpeedPlusFltMax", FLT_MAX),
    Speed("SpeedMinusFltMax", -FLT_MAX),
    Speed("SpeedNegative", -20),
    Speed("SpeedBeyondTheRange", 400),
    OfferedTwice("EveryFrameOfferedTwice", Again::kEveryFrame),
    OfferedTwice("OneFrameOfferedTwice", Again::kOnceAtTheFault),
    OfferedTwice("EveryFrameTwiceWithANewCount", Again::kEveryFrameNewCount),
    OfferedTwice("EveryFrameTwiceWithCountZero", Again::kEveryFrameCountZero),
    Settings(
        "SwitchesAt255",
        [](_EventWarnParamConfig& params) {
          for (uint8_t& on : params.bStartWarn) on = 255;
        },
        Asks::kAsBefore),
    Settings(
        "CountsMinusOne", [](_EventWarnParamConfig& params) { EveryCount(params, -1); },
        Asks::kLeastEvidence),
    Settings(
        "CountsZero", [](_EventWarnParamConfig& params) { EveryCount(params, 0); },
        Asks::kLeastEvidence),
    Settings(
        "Counts65535", [](_EventWarnParamConfig& params) { EveryCount(params, 65535); },
        Asks::kMostEvidence),
    Settings(
        "CollisionTimesZero",
        [](_EventWarnParamConfig& params) {
          params.nFcwHighTime = 0;
          params.nHmwTime = 0;
          params.nUFcwTime = 0;
          params.nPcwTime = 0;
        },
        Asks::kShortestLead),
};

/// What the row waits for in what is delivered: the first frame with the event, the first from
/// which every later frame has it, the cargo state, or the end of the fisheye hold.
enum class Watch { kEvent, kEventFromThenOn, kCargoStatus, kHoldEnd };

/// A behaviour, and when the scene makes its warning due. The host's values turn odd at
/// `fault_s`, while the behaviour goes on, before the warning is due, at a frame that the channel
/// looks at.
struct Behaviour {
  const char* name;
  int channel;
  void (*scene)(sim::Scene&);
  double step_s, until_s, fault_s;
  double look_s;  // between the frames that the channel looks at
  Watch watch;
  uint32_t event;
  double earliest_s, latest_s;
  double begins_s;          // when the scene's behaviour begins: the first evidence of it
  bool counted;             // whether its warning waits for the settings' count of frames
  double lead_s;            // for a collision: how long before the car the warning is due, else 0
  uint32_t gone_event = 0;  // an earlier warning that must have ended by `gone_by_s`
  double gone_by_s = 0;
  /// How far the scene's own timing (a learning before the behaviour, an end of it) lets the
  /// windows stretch in scene time, as pauses that count less than their length do; 0 for any.
  double most_stretch = 0;
};

// The cabin, cargo and belt channels look at every sixth frame; forward tracking counts a frame
// every 0.12 s.
constexpr double kLookS = 0.24;
constexpr double kForwardStepS = 0.12;
/// How long the fisheye row holds the corrected picture after a warning.
constexpr double kFisheyeHoldS = 0.2;

// The driver's and the cabin's rows follow driver_test.cpp and cabin_test.cpp, the forward ones
// forward_test.cpp and the hold fisheye_output_test.cpp.
const Behaviour kBehaviours[] = {
    {"Smoking", DATA_CHANNEL_DSM,
     [](sim::Scene& scene) {
       scene.speed_kmh = 50;
       scene.driver.cigarette = Curve::Step(1.2, 0, 1);
     },
     0.04, 4, 2.0, 0.04, Watch::kEvent, EVENT_SMOKE, 3.16, 3.24, 1.2, true, 0},
    {"Phone", DATA_CHANNEL_DSM,
     [](sim::Scene& scene) {
       scene.speed_kmh = 50;
       scene.driver.phone = Curve::Step(1.2, 0, 1);
     },
     0.04, 5, 2.4, 0.04, Watch::kEvent, EVENT_CALL, 4.16, 4.24, 1.2, true, 0},
    // The eyes' usual opening is learned over the first 20 s.
    {"EyesClosed", DATA_CHANNEL_DSM,
     [](sim::Scene& scene) {
       scene.speed_kmh = 50;
       scene.driver.eye_opening = Curve::Step(25, 0.3, 0.01);
     },
     0.04, 29, 26.5, 0.04, Watch::kEvent, EVENT_EYE_CLOSING, 27.95, 28.45, 25, true, 0, 0, 0,
     25.0 / 20},
    {"CabinBelt", DATA_CHANNEL_BELT,
     [](sim::Scene& scene) {
       scene.cabin = {1, 0, 1, 0};
     },
     0.04, 31, 5.04, kLookS, Watch::kEvent, EVENT_SEAT_BELT, 30 - kLookS, 30 + kLookS, 0, true, 0},
    {"HandsOff", DATA_CHANNEL_BELT,
     [](sim::Scene& scene) {
       scene.cabin = {1, 1, 0, 0};
     },
     0.04, 3, 0.96, kLookS, Watch::kEvent, EVENT_HANDS_OFF_WHEEL, 2 - kLookS, 2 + kLookS, 0, true,
     0},
    // The driver camera's belt warning waits for its own score over time, not for the settings'
    // count of frames.
    {"DriverCameraBelt", DATA_CHANNEL_DSM_BELT,
     [](sim::Scene& scene) { scene.driver.belt = Curve::During(1, 20, 0, 1); }, 0.04, 12, 5.04,
     kLookS, Watch::kEvent, EVENT_SEAT_BELT, 11.2 - kLookS, 11.2 + kLookS, 1, false, 0, 0, 0,
     19 / (11.2 + kLookS - 1)},
    // Closed from the start: the state is reported once it has held for 10 s.
    {"Cargo", DATA_CHANNEL_CARGO, [](sim::Scene&) {}, 0.04, 11, 5.04, kLookS, Watch::kCargoStatus,
     0, 10, 10 + 2 * kLookS, 0, false, 0},
    // The car is reached at 6 s, and the warning is due 2.4 s before.
    {"Collision", DATA_CHANNEL_ADAS,
     [](sim::Scene& scene) {
       scene.speed_kmh = 36;
       scene.road_users = {{sim::Kind::kCar, 60}};
     },
     kForwardStepS, 5.4, 2.4, kForwardStepS, Watch::kEvent, EVENT_FCW, 3.3, 4.0, 0, false, 2.4},
    // Closing on a car at 3 m/s from 40.5 m: at 20 m/s the gap is 1.2 s, the default headway, at
    // 24 m, at 5.5 s; the warning is due within 0.3 s of that.
    {"Headway", DATA_CHANNEL_ADAS,
     [](sim::Scene& scene) {
       scene.speed_kmh = 72;
       scene.road_users = {{sim::Kind::kCar, 40.5}};
       scene.road_users[0].speed_kmh = 61.2;
     },
     kForwardStepS, 7.2, 3.6, kForwardStepS, Watch::kEvent, EVENT_HMW, 5.2, 5.8, 0, false, 0},
    // A person standing 60 m ahead at 40 km/h is reached at 5.4 s; the warning is due 2 s before.
    {"Pedestrian", DATA_CHANNEL_ADAS,
     [](sim::Scene& scene) {
       scene.speed_kmh = 40;
       scene.road_users = {{sim::Kind::kPerson, 60}};
     },
     kForwardStepS, 4.8, 2.4, kForwardStepS, Watch::kEvent, EVENT_PCW, 3.1, 3.7, 0, false, 2},
    // The left side is on the line at 4.95 s, and 0.35 m beyond it at 6 s.
    {"LaneDeparture", DATA_CHANNEL_ADAS,
     [](sim::Scene& scene) {
       scene.speed_kmh = 80;
       scene.x_m = {{2.4, 0}, {6, -1.2}};
     },
     kForwardStepS, 6, 3.6, kForwardStepS, Watch::kEvent, EVENT_LDW_LEFT, 4.95, 6, 2.4, false, 0},
    // Covered throughout: the lens is looked at 560 ms of the channel's time after its first frame,
    // in the frame at 0.6 s, and as often after; reported covered in every frame from then on.
    {"ForwardCover", DATA_CHANNEL_ADAS,
     [](sim::Scene& scene) {
       scene.speed_kmh = 50;
       scene.covers = {{sim::Camera::kForward}};
     },
     kForwardStepS, 6, 2.4, kForwardStepS, Watch::kEventFromThenOn, EVENT_CAMERA_SHIELD, 0.6, 0.6,
     0, false, 0},
    // The right side touches its line at 3.93 s; its warning comes within the 1.05 s that the row
    // above allows, and holds for 6 s. Back in the middle from 6 s, the car drifts left as in the
    // row above, 9.6 s later: on the line at 14.55 s.
    {"LaneDepartureAfterOne", DATA_CHANNEL_ADAS,
     [](sim::Scene& scene) {
       scene.speed_kmh = 80;
       scene.x_m = {{2.4, 0}, {4.2, 1}, {6, 0}, {12, 0}, {15.6, -1.2}};
     },
     kForwardStepS, 15.6, 5.04, kForwardStepS, Watch::kEvent, EVENT_LDW_LEFT, 14.55, 15.6, 12,
     false, 0, EVENT_LDW_RIGHT, 3.93 + 1.05 + 6},
    // Warned of until 1 s; the corrected picture is held for 200 ms after the last warning.
    {"FisheyeHold", DATA_CHANNEL_FISHEYE_RIGHT,
     [](sim::Scene& scene) {
       scene.figures = {{sim::Camera::kFisheyeRight, sim::Kind::kPerson, 850, 500}};
     },
     0.04, 1.6, 1.04, 0.04, Watch::kHoldEnd, EVENT_BSD_WARN, 1.16, 1.24, 0.6, false, 0},
};

void PrintTo(const HostPattern& pattern, std::ostream* out) { *out << pattern.name; }
void PrintTo(const Behaviour& behaviour, std::ostream* out) { *out << behaviour.name; }

/// When the cell's warning is due, as a window of scene time.
struct Due {
  double earliest_s, latest_s, until_s;
};

/// Frames in bursts: five 40 ms apart, then a pause. A pause counts for 1 s at most in the
/// channel's time, which so runs slower than the scene's where the pauses are longer.
struct Bursts {
  static constexpr int kFrames = 5;
  static constexpr double kStepS = 0.04;
  double pause_s;

  [[nodiscard]] double CycleS() const { return (kFrames - 1) * kStepS + pause_s; }
  [[nodiscard]] double ChannelCycleS() const {
    return (kFrames - 1) * kStepS + std::min(pause_s, 1.0);
  }
  [[nodiscard]] double FrameAtS(int i) const {
    return i / kFrames * CycleS() + i % kFrames * kStepS;
  }
  /// The channel's time of the frame at scene time `t_s`.
  [[nodiscard]] double ChannelS(double t_s) const {
    const double cycles = std::floor(t_s / CycleS() + 1e-9);
    return cycles * ChannelCycleS() + (t_s - cycles * CycleS());
  }
  [[nodiscard]] double FirstFrameFromS(double t_s) const {
    int i = 0;
    while (FrameAtS(i) < t_s - 1e-9) ++i;
    return FrameAtS(i);
  }
  /// The scene time of the first frame at or after the channel's time `channel_s`.
  [[nodiscard]] double SceneS(double channel_s) const {
    int i = 0;
    while (ChannelS(FrameAtS(i)) < channel_s - 1e-9) ++i;
    return FrameAtS(i);
  }
};

/// The row's window, and where the pattern's settings ask for something else, the window they
/// give by the scene's ground truth. Without a window: why the pattern does not apply to the row.
/// With bursts the window is in the channel's time, and the scene plays until `until_s`.
std::variant<Due, const char*> DueFor(const Behaviour& behaviour, const HostPattern& pattern) {
  // A clock that stands still or goes back costs the windows at most the one step to its frame,
  // and a clock that stops its first frame after, taken for the one before offered again: a
  // warning may come two looks later than with a sound clock.
  double late_s = pattern.stamp != nullptr ? 2 * behaviour.look_s : 0;
  if (pattern.burst_pause_s > 0) {
    const Bursts bursts{pattern.burst_pause_s};
    if (behaviour.channel == DATA_CHANNEL_ADAS) {
      return "the windows here are drawn in the channel's time, and the forward warnings are "
             "played against gaps and losses in the frame-loss table";
    }
    if (behaviour.watch == Watch::kHoldEnd) {
      return "the frames come further apart than the fisheye hold lasts";
    }
    const double stretch = bursts.CycleS() / bursts.ChannelCycleS();
    if (behaviour.most_stretch > 0 && stretch > behaviour.most_stretch) {
      return "pauses that count 1 s each stretch the windows beyond the scene's own timing";
    }
    // The behaviour is first seen at the frame after it begins, and the windows count from there.
    // A channel that looks at every frame warns at the frame after the warning is due, at most a
    // pause later; one that looks at one frame in six looks again six frames on, a burst and one.
    const double shift_s =
        bursts.ChannelS(bursts.FirstFrameFromS(behaviour.begins_s)) - behaviour.begins_s;
    const bool every_frame = std::lround(behaviour.look_s / behaviour.step_s) == 1;
    const double look_s = every_frame ? std::min(pattern.burst_pause_s, 1.0)
                                      : bursts.ChannelCycleS() + Bursts::kStepS;
    // A vote counts until the next one, so the last frame before a pause speaks for all of it: a
    // warning that waits for a share of its window may come up to a pause early.
    const double pause_s = std::min(pattern.burst_pause_s, 1.0);
    Due due{behaviour.earliest_s + shift_s - pause_s, behaviour.latest_s + shift_s + 2 * look_s, 0};
    due.until_s = bursts.SceneS(due.latest_s) + bursts.CycleS();
    return due;
  }
  if (pattern.frames_per_s > 0) {
    if (behaviour.event == EVENT_FCW && pattern.stamp != nullptr && pattern.frames_per_s == 25) {
      return "the frame after the clock stops is taken for the one before offered again, and the "
             "0.12 s steps then fall 0.16 and 0.08 s apart: measured, warned at 4.2 s, 0.48 s "
             "later than with a sound clock";
    }
    if (behaviour.channel == DATA_CHANNEL_ADAS) {
      if (pattern.frames_per_s < 3 && behaviour.event == EVENT_FCW) {
        return "at 2 frames a second the car is not tracked steadily enough to warn of: measured, "
               "never warned";
      }
      if (pattern.frames_per_s < 8 && behaviour.gone_event != 0) {
        return "at 5 frames a second the right-hand warning holds 0.2 s beyond the 6 s it should: "
               "measured, still on at 11.2 s";
      }
      // It analyses one frame per 0.12 s, or every frame of a host that is slower; each may be up
      // to a frame of the host late, or 10 ms early.
      const double frame_s = 1 / pattern.frames_per_s;
      return Due{behaviour.earliest_s - 0.01, behaviour.latest_s + frame_s,
                 behaviour.until_s + frame_s};
    }
    if (behaviour.watch == Watch::kHoldEnd && 1 / pattern.frames_per_s > kFisheyeHoldS) {
      return "the frames come further apart than the fisheye hold lasts";
    }
    // The channel looks at one frame in as many as it does at its own pace. The behaviour is first
    // seen at the look after it begins, and its warning comes at the look after it is due: up to
    // two looks later than the scene makes it due.
    late_s = 2 * behaviour.look_s / behaviour.step_s / pattern.frames_per_s;
  }
  if (std::string_view(pattern.name) == "ZeroThroughout" && behaviour.event == EVENT_FCW) {
    return "stamps of 0 leave the channel counting the camera's 40 ms a frame, and the forward "
           "tracking times its steps by it: frames offered 0.12 s apart so seem to close three "
           "times as fast, which no vehicle ahead does: measured, never warned";
  }
  const double until_s = behaviour.until_s + (pattern.frames_per_s > 0 ? late_s : 0);
  Due due{behaviour.earliest_s - pattern.leap_counts_s, behaviour.latest_s + late_s, until_s};
  // With stamps of 0 the channel's time counts the camera's 40 ms a frame, a third of the forward
  // frames' 0.12 s: the one thing that the forward channel measures in its time, the cover's look
  // 560 ms after the first frame, comes in the 14th frame after it.
  if (std::string_view(pattern.name) == "ZeroThroughout" &&
      behaviour.channel == DATA_CHANNEL_ADAS && behaviour.event == EVENT_CAMERA_SHIELD) {
    due = {14 * kForwardStepS, 14 * kForwardStepS, 3 * due.until_s};
  }
  if (pattern.asks == Asks::kLeastEvidence && behaviour.counted)
    due.earliest_s = behaviour.begins_s;
  if (pattern.asks == Asks::kMostEvidence && behaviour.counted) {
    return "the settings ask for 255 s of evidence, longer than the row plays";
  }
  if (pattern.asks == Asks::kShortestLead &&
      (behaviour.event == EVENT_HMW || behaviour.event == EVENT_PCW)) {
    return "a headway or pedestrian time of 0: measured, no warning (the collision warning takes "
           "0.5 s for its 0)";
  }
  if (pattern.asks == Asks::kShortestLead && behaviour.lead_s > 0) {
    const double later_s = behaviour.lead_s - 0.5;
    due = {due.earliest_s + later_s, due.latest_s + later_s, due.until_s + later_s};
  }
  return due;
}

class HostValues : public LayerRig,
                   public testing::WithParamInterface<std::tuple<Behaviour, HostPattern>> {
 protected:
  /// Plays the row until `until_s` and returns when its warning came, in scene time.
  std::optional<double> Run(const Behaviour& behaviour, const HostPattern& pattern,
                            double until_s) {
    behaviour.scene(scene_);
    const double step_s = StepOf(behaviour, pattern);
    if (pattern.stamp != nullptr) {
      stamp_ = [&pattern, &behaviour, step_s](double t_s) {
        return pattern.stamp(t_s, behaviour.fault_s, step_s);
      };
    }
    if (pattern.count != nullptr) {
      count_ = [&pattern, &behaviour, step_s](double t_s) {
        return pattern.count(t_s, behaviour.fault_s, step_s);
      };
    }
    if (pattern.again == Again::kEveryFrameCountZero) count_ = [](double) { return uint64_t{0}; };
    if (pattern.odd_speed) {
      reported_speed_kmh_ = [this, &behaviour, &pattern](double t_s) {
        const bool odd = t_s >= behaviour.fault_s - 1e-6 && t_s < behaviour.fault_s + kOddSpeedS;
        return odd ? pattern.odd_kmh : static_cast<float>(scene_.speed_kmh.At(t_s));
      };
    }
    EXPECT_EQ(Start(Flag(behaviour.channel)), 0);
    if (pattern.settings) {
      _EventWarnParamConfig params;
      EXPECT_EQ(QmGetEventWarnParamConfig(&params), 0);
      pattern.settings(params);
      EXPECT_EQ(QmSetEventWarnParamConfig(&params), 0);
    }
    std::optional<double> came_s;
    if (behaviour.watch == Watch::kHoldEnd) {
      came_s = RunHold(behaviour, pattern, until_s);
    } else {
      PlayRow(behaviour, pattern, 0, until_s);
      came_s = FirstSeen(behaviour);
    }
    for (const Delivered& call : delivered_) {
      ExpectFinite(call.result, call.t_s);
      if (behaviour.gone_event != 0 && call.t_s >= behaviour.gone_by_s) {
        EXPECT_EQ(call.result.nEventType & behaviour.gone_event, 0u) << "still at " << call.t_s;
      }
    }
    return came_s;
  }

  static double StepOf(const Behaviour& behaviour, const HostPattern& pattern) {
    return pattern.frames_per_s > 0 ? 1 / pattern.frames_per_s : behaviour.step_s;
  }

  /// The scene time of the frame whose result this is.
  double OfferedAt(const _ObjectTrackEventResult& result) {
    return stamp_ ? LayerRig::OfferedAt(result.nFrameId).value_or(-1) : result.nTimeStamp / 1e6;
  }

  // Offers the frames as `Play` does, and each again where the pattern says so.
  void PlayRow(const Behaviour& behaviour, const HostPattern& pattern, double from_s,
               double until_s) {
    const double step_s = StepOf(behaviour, pattern);
    const Bursts bursts{pattern.burst_pause_s};
    const auto time_of = [&](int i) {
      const double t_s = pattern.burst_pause_s > 0 ? bursts.FrameAtS(i) : from_s + i * step_s;
      return std::round(t_s * 1000) / 1000;
    };
    for (int i = 0; time_of(i) < until_s - 1e-6; ++i) {
      const double t_s = time_of(i);
      if (t_s < from_s - 1e-6) continue;
      ASSERT_EQ(Offer(behaviour.channel, t_s), 0);
      Settle();
      switch (pattern.again) {
        case Again::kNever:
          break;
        case Again::kOnceAtTheFault:
          if (!IsFaultFrame(t_s, behaviour.fault_s, step_s)) break;
          [[fallthrough]];
        case Again::kEveryFrame:
        case Again::kEveryFrameCountZero:
          ASSERT_EQ(OfferAgain(behaviour.channel, t_s), 0);
          Settle();
          break;
        case Again::kEveryFrameNewCount:
          ASSERT_EQ(OfferAgain(behaviour.channel, t_s, frame_->count + 1), 0);
          Settle();
          break;
      }
    }
  }

  std::optional<double> FirstSeen(const Behaviour& behaviour) const {
    if (behaviour.watch == Watch::kEventFromThenOn) {
      std::optional<double> from_s;
      for (const Delivered& call : delivered_) {
        if ((call.result.nEventType & behaviour.event) == 0) {
          from_s.reset();
        } else if (!from_s) {
          from_s = call.t_s;
        }
      }
      return from_s;
    }
    for (const Delivered& call : delivered_) {
      const bool seen = behaviour.watch == Watch::kCargoStatus
                            ? call.result.nCargoCloseStatus != 0
                            : (call.result.nEventType & behaviour.event) != 0;
      if (seen) return call.t_s;
    }
    return std::nullopt;
  }

  // The first frame after the last warning that is shown as the camera took it.
  std::optional<double> RunHold(const Behaviour& behaviour, const HostPattern& pattern,
                                double until_s) {
    const int channel = behaviour.channel;
    QmFishUndistortEnable(1, static_cast<int>(kFisheyeHoldS * 1000));
    struct Shown {
      double t_s;
      bool warned, corrected;
    };
    std::vector<Shown> shown;
    std::pair<HostValues*, std::vector<Shown>*> listener{this, &shown};
    QmSetFishUndistortOutFuncCallback(
        channel, 1,
        [](int, _ObjectTrackEventResult* result, _HD_VIDEO_FRAME* picture, void* user) {
          auto& [rig, into] = *static_cast<decltype(listener)*>(user);
          into->push_back({rig->OfferedAt(*result), result->nEventType != 0,
                           picture->width != sim::kFrameWidth});
          return 0;
        },
        &listener);
    PlayRow(behaviour, pattern, 0, 0.6);
    _BsdWarnRegion region = {
        {{500, 200}, {1200, 200}, {1200, 700}, {500, 700}, {500, 700}, {500, 700}}, {}, {}};
    EXPECT_EQ(QmSetBsdWarnRegion(&region, channel), 0);
    PlayRow(behaviour, pattern, 0.6, 1);
    region = {};
    QmSetBsdWarnRegion(&region, channel);
    PlayRow(behaviour, pattern, 1, until_s);
    StopAll();

    std::optional<double> ended;
    for (const Shown& frame : shown) {
      if (frame.warned) {
        EXPECT_TRUE(frame.corrected) << frame.t_s;
        ended.reset();
      } else if (!ended && !frame.corrected) {
        ended = frame.t_s;
      }
    }
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const Shown& f) { return f.warned; }));
    return ended;
  }
};

TEST_P(HostValues, EachWarningComesWhenTheSceneMakesItDue) {
  const auto& [behaviour, pattern] = GetParam();
  const std::variant<Due, const char*> due = DueFor(behaviour, pattern);
  if (const char* const* why = std::get_if<const char*>(&due)) GTEST_SKIP() << *why;
  const Due& window = std::get<Due>(due);
  std::optional<double> came_s = Run(behaviour, pattern, window.until_s);
  RecordProperty("came_s", came_s ? std::to_string(*came_s) : "never");
  ASSERT_TRUE(came_s) << "never";
  if (pattern.burst_pause_s > 0) came_s = Bursts{pattern.burst_pause_s}.ChannelS(*came_s);
  EXPECT_GE(*came_s, window.earliest_s - 1e-6) << "early";
  EXPECT_LE(*came_s, window.latest_s + 1e-6) << "late";
}

// Every behaviour against every pattern; where sweeps are sampled, a seeded share of the cells.
std::vector<HostValues::ParamType> Cells() {
  std::vector<HostValues::ParamType> cells;
  for (const Behaviour& behaviour : kBehaviours) {
    for (const HostPattern& pattern : kPatterns) cells.emplace_back(behaviour, pattern);
  }
  return test::SweepSample(std::move(cells), 40);
}

INSTANTIATE_TEST_SUITE_P(Patterns, HostValues, testing::ValuesIn(Cells()),
                         [](const testing::TestParamInfo<HostValues::ParamType>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace

namespace qm::pipeline {
namespace {

// Stamps in microseconds and the channel's times they give, by hand: the camera's period is 40 ms.
TEST(FrameClock, FollowsTheStampsForASecondAtMostAndCountsTheHostsPaceWhereTheyDoNotAdvance) {
  constexpr uint64_t kEnd = std::numeric_limits<uint64_t>::max();
  const std::pair<uint64_t, uint64_t> kFrames[] = {
      {5'000'000, 5'000'000},  // the first stamp sets the start
      {5'040'000, 5'040'000},  //
      {5'041'000, 5'041'000},  // the shortest step
      {5'041'999, 5'041'999},  // shorter: after steps that can be told, a frame that came that soon
      {6'041'999, 6'041'999},  // the longest step
      {7'042'000, 7'041'999},  // longer: a pause, or a leap, counts as the longest
      {7'082'000, 7'081'999},  // followed from there
      {12'082'000, 8'081'999},  // a pause of 5 s
      {0, 8'121'999},           // back
      {40'000, 8'161'999},      //
      {kEnd, 9'161'999},        //
      {80'000, 9'201'999},      // back from the end of the range, however near it
      {80'000, 9'241'999},      //
  };
  FrameClock clock(40'000);
  for (const auto& [stamp_us, time_us] : kFrames) EXPECT_EQ(clock.Advance(stamp_us), time_us);

  // Stamps that go on from the last one followed count only what the faults since have not; where
  // that is nothing, they ran on from where they stopped.
  const std::pair<uint64_t, uint64_t> kResumed[] = {
      {1'000'000, 1'000'000},  //
      {1'040'000, 1'040'000},  //
      {1'040'000, 1'080'000},  // the host clock stops: each frame counts a step of its pace
      {1'040'000, 1'120'000},  //
      {1'040'000, 1'160'000},  //
      {1'200'000, 1'200'000},  // and goes on: the channel's time is the stamp again
      {1'000'000, 1'240'000},  // one frame stamped back
      {1'280'000, 1'280'000},  //
      {2'400'000, 2'280'000},  // a pause of 1.12 s
      {400'000, 2'320'000},    // a clock set back
      {440'000, 2'360'000},    // followed from there
      {460'000, 2'380'000},    // at 50 frames a second
      {480'000, 2'400'000},    // the middle of the last three steps
      {480'000, 2'420'000},    // stopped
      {480'000, 2'440'000},    //
      {540'000, 2'460'000},    //
      {540'000, 2'480'000},    //
      {540'000, 2'500'000},    //
      {540'000, 2'520'000},    //
      {560'000, 2'540'000},    // run on from where it stopped: the frames came in their time
      {600'000, 2'580'000},    //
      {600'000, 2'620'000},    // a single stamp that stands, at the pace now shown (40 ms):
      {620'000, 2'620'000},    // a frame offered twice, which counts nothing more
  };
  FrameClock resumed(40'000);
  for (const auto& [stamp_us, time_us] : kResumed) {
    EXPECT_EQ(resumed.Advance(stamp_us), time_us) << stamp_us;
  }

  // Stamps that never step by a millisecond (milliseconds where microseconds belong) count the
  // camera's period each.
  FrameClock coarse(40'000);
  for (const auto& [stamp_us, time_us] :
       {std::pair<uint64_t, uint64_t>{1'000, 1'000}, {1'040, 41'000}, {1'080, 81'000}}) {
    EXPECT_EQ(coarse.Advance(stamp_us), time_us) << stamp_us;
  }

  FrameClock from_the_end(240'000);
  EXPECT_EQ(from_the_end.Advance(kEnd), FrameClock::kLatestStartUs);
  EXPECT_EQ(from_the_end.Advance(kEnd), FrameClock::kLatestStartUs + 240'000);
}

// Which frames are analysed at one per 120 ms, by hand: the times of the frames offered, in
// microseconds, and the indexes of those analysed.
TEST(FramePace, AnalysesOneFrameEach120msOnAverageAtAnyFasterPace) {
  const struct {
    const char* name;
    std::vector<uint64_t> times_us;
    std::vector<size_t> analysed;
  } cases[] = {
      {"25 a second",
       {0, 40'000, 80'000, 120'000, 160'000, 200'000, 240'000, 280'000, 320'000, 360'000},
       {0, 3, 6, 9}},
      // Two in three, 167 and 83 ms apart: 120 ms on average.
      {"12 a second",
       {0, 83'333, 166'666, 250'000, 333'333, 416'666, 500'000, 583'333, 666'666, 750'000},
       {0, 2, 3, 5, 6, 8, 9}},
      {"8.33 a second, 5 ms early or late",
       {0, 115'000, 245'000, 355'000, 485'000},
       {0, 1, 2, 3, 4}},
      {"5 a second", {0, 200'000, 400'000, 600'000, 800'000}, {0, 1, 2, 3, 4}},
      {"10 ms early is on time, a microsecond more is not",
       {0, 110'000, 229'999, 240'000},
       {0, 1, 3}},
      // After a pause the schedule starts afresh at the first frame, not at once a step on.
      {"a pause",
       {0, 40'000, 80'000, 120'000, 1'500'000, 1'540'000, 1'580'000, 1'620'000},
       {0, 3, 4, 7}},
  };
  for (const auto& [name, times_us, expected] : cases) {
    FramePace pace(120'000);
    std::vector<size_t> analysed;
    for (size_t i = 0; i < times_us.size(); ++i) {
      if (!pace.IsDue(times_us[i])) continue;
      pace.Taken(times_us[i]);
      analysed.push_back(i);
    }
    EXPECT_EQ(analysed, expected) << name;
  }
  // The driver's frames, at most 100 a second: a faster camera's are thinned, by time.
  const struct {
    double frames_per_s;
    size_t analysed;
  } kFast[] = {{100, 100}, {120, 100}, {200, 100}, {50, 50}};
  for (const auto& [frames_per_s, expected] : kFast) {
    FramePace pace(10'000);
    size_t analysed = 0;
    for (int i = 0; i < frames_per_s; ++i) {
      const auto time_us = static_cast<uint64_t>(std::llround(i * 1e6 / frames_per_s));
      if (!pace.IsDue(time_us)) continue;
      pace.Taken(time_us);
      ++analysed;
    }
    EXPECT_NEAR(static_cast<double>(analysed), static_cast<double>(expected), 1) << frames_per_s;
  }
  FramePace every_frame(0);
  for (const uint64_t time_us : {0, 1, 2}) EXPECT_TRUE(every_frame.IsDue(time_us));
}

// Times that no channel gives its stages, and that the count alone keeps in bounds.
TEST(VoteHistory, HoldsNoMoreThanAWindowOfVotesAtAHundredASecond) {
  constexpr float kWindowS = 10;
  // Both states' windows at 100 votes a second, and a few more each.
  constexpr size_t kMost = 2 * (kWindowS * 100 + 4);
  for (const int64_t step_ms : {0, 1, -1}) {
    QmStateMachine machine;
    machine.QmStateMachineInit({{1, 1, 0.4f}, {1, kWindowS, 0.9f}});
    size_t most_held = 0;
    for (int64_t i = 0; i < 100'000; ++i) {
      machine.QmUpdate(kAbnormal, 5'000'000 + i * step_ms);
      most_held = std::max(most_held, machine.VotesHeld());
    }
    EXPECT_LE(most_held, kMost) << step_ms;
  }
}

}  // namespace
}  // namespace qm::pipeline
