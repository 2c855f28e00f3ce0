// Faults of the vehicle speed sensor against every warning that the layer raises with a speed at
// hand, each faulted drive beside its sound twin: the same drive, the same sensor period, no
// fault. Each cell checks that the drive's warning comes no later than the later of the twin's
// time and the fault's end plus the time the warning takes to see its cause, and that no warning
// event comes that the twin does not give at about that time. A second table crosses the faults,
// single and in pairs, with what real hosts add to a sound signal (jittered stamps, frames handed
// over twice, the sensor's noise and phase), each cell beside a twin that has them too.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "adas/vehicle_speed.h"
#include "platform/clock_control.h"
#include "tests/pipeline/layer_rig.h"
#include "tests/support/sweep.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kForwardStepS = 0.12;  // The time base of lane and forward tracking.
constexpr double kCameraStepS = 0.04;   // The driver and blind-spot cameras, 25 frames a second.
/// The sound signal before a first fault, s: the slowest sensor's period.
constexpr double kSoundLeadS = zq::vehicle::SpeedModel::kSlowestSensorMs / 1000.0;
/// How much later than in the twin an event may begin and still count as the same event.
constexpr double kSameEventS = 0.5;
/// What the vehicle gains at most over the slowest sensor's period: 6 m/s² for 1 s.
constexpr double kReachKmh = zq::vehicle::SpeedModel::kMostAccelerationMps2 * 3.6 *
                             zq::vehicle::SpeedModel::kSlowestSensorMs / 1000.0;

/// What the sensor reports during a fault.
enum class Fault {
  kNone,
  kNotReady,  // 0 from the start while the vehicle already moves, until the fault's end
  kDead,      // 0
  kNoValue,   // 255, a bus's "no value"
  kNaN,       // not a number, as a host that calls the layer may send
  kStuck,     // the last report before the fault, while the vehicle changes speed or not
  kSpike30,   // 30 km/h above the truth
  kSpike150,  // 150 km/h above the truth
};

const char* Name(Fault fault) {
  switch (fault) {
    case Fault::kNone:
      return "none";
    case Fault::kNotReady:
      return "not ready";
    case Fault::kDead:
      return "dead 0";
    case Fault::kNoValue:
      return "255";
    case Fault::kNaN:
      return "NaN";
    case Fault::kStuck:
      return "stuck";
    case Fault::kSpike30:
      return "spike +30";
    case Fault::kSpike150:
      return "spike +150";
  }
  return "?";
}

/// A drive that makes one warning due, on one camera.
struct Drive {
  const char* name;
  int channel;
  uint32_t event;
  double step_s, length_s;
  void (*scene)(sim::Scene&);
  /// How long the warning takes, once the speed is sound again, to see its cause: what the
  /// warning's own judgement needs beyond the first sound report.
  double see_s;
  bool region = false;  // a blind-spot camera, whose warning region is set at the start
};

// Drifting left at 1/3 m/s from 4 s: the left side is on its line at about 6.55 s.
void DriftAfterAStart(sim::Scene& scene) {
  scene.speed_kmh = sim::Curve({{1, 30}, {1 + 50 / 18.0, 80}});
  scene.x_m = sim::Curve({{4, 0}, {7.6, -1.2}});
}

// A 5 m/s² start from 20 to 50 km/h toward a car that stands 87 m ahead, reached at about 7.3 s;
// the collision warning is due 2.4 s before.
void StartTowardACar(sim::Scene& scene) {
  scene.speed_kmh = sim::Curve({{1, 20}, {1 + 30 / 18.0, 50}});
  scene.road_users = {{sim::Kind::kCar, 87}};
}

// Closing at 3 m/s on a car 40.5 m ahead at 72 km/h: at 20 m/s a gap of 24 m is the default 1.2 s
// of headway, at 5.5 s.
void FollowingCloser(sim::Scene& scene) {
  scene.speed_kmh = 72;
  scene.road_users = {{sim::Kind::kCar, 40.5}};
  scene.road_users[0].speed_kmh = 61.2;
}

// Braking at about 2.8 m/s² from 70 to 50 km/h, on the phone from 1.2 s.
void PhoneWhileBraking(sim::Scene& scene) {
  scene.speed_kmh = sim::Curve({{0.5, 70}, {2.5, 50}});
  scene.driver.phone = sim::Curve::Step(1.2, 0, 1);
}

// Moving off at about 3.5 m/s² to 25 km/h; a person stands in the nearest band from 2 s.
void PersonBesideAMoveOff(sim::Scene& scene) {
  scene.speed_kmh = sim::Curve({{0, 0}, {2, 25}});
  scene.figures = {{sim::Camera::kRightRear, sim::Kind::kPerson, 720}};
  scene.figures[0].from_s = 2;
}

// The collision warning's braking test compares the last four closing speeds: four forward frames
// at the speed again. The lane warning waits only for its 55 km/h gate in a frame at the line:
// three frames are the margin of the line tracking's own steps. The headway is the median of the
// last 1.2 s of frames, so it takes half that window, 0.6 s, to rest on frames at the speed again.
// The phone and blind-spot warnings do not wait on the speed in the layer: they owe it nothing.
// (The driver camera's head-pose learning reads it, when switched on; what it would warn of is
// among the events compared with the twin's.)
const Drive kDrives[] = {
    {"Collision", DATA_CHANNEL_ADAS, EVENT_FCW, kForwardStepS, 8.4, StartTowardACar,
     4 * kForwardStepS},
    {"Headway", DATA_CHANNEL_ADAS, EVENT_HMW, kForwardStepS, 8.4, FollowingCloser,
     0.6 + 3 * kForwardStepS},
    {"Lane", DATA_CHANNEL_ADAS, EVENT_LDW_LEFT, kForwardStepS, 9.6, DriftAfterAStart,
     3 * kForwardStepS},
    {"Phone", DATA_CHANNEL_DSM, EVENT_CALL, kCameraStepS, 6.4, PhoneWhileBraking, 0},
    {"BlindSpot", DATA_CHANNEL_BSD_RIGHT_REAR, EVENT_BSD_WARN, kCameraStepS, 4.4,
     PersonBesideAMoveOff, 0, true},
};

// Three upright bands, 150 pixels wide each: the person at 720 stands in the nearest.
_BsdWarnRegion Bands() {
  const auto box = [](_CalibrationPoint(&corners)[6], int left, int right) {
    corners[0] = {left, 300};
    corners[1] = {right, 300};
    corners[2] = {right, 700};
    corners[3] = corners[4] = corners[5] = {left, 700};
  };
  _BsdWarnRegion region;
  box(region.tFirstRegionPoint, 350, 500);
  box(region.tSecondRegionPoint, 500, 650);
  box(region.tThirdRegionPoint, 650, 800);
  return region;
}

/// The events of each frame delivered, by the scene time of the frame.
struct Frame {
  double t_s;
  uint32_t events;
};

/// When `event` first begins.
std::optional<double> First(const std::vector<Frame>& frames, uint32_t event) {
  for (const Frame& frame : frames) {
    if ((frame.events & event) != 0) return frame.t_s;
  }
  return std::nullopt;
}

/// Whether any frame from `from_s` to `until_s` carries `event`.
bool Carries(const std::vector<Frame>& frames, uint32_t event, double from_s, double until_s) {
  for (const Frame& frame : frames) {
    if ((frame.events & event) != 0 && frame.t_s >= from_s - 1e-6 && frame.t_s <= until_s + 1e-6) {
      return true;
    }
  }
  return false;
}

struct Cell {
  double sensor_s;
  Fault fault;
  double length_s;
  double before_due_s;  // how long before the twin's warning the fault ends; below 0: after it
};

/// What a host and its sensor add to a sound signal: the twin has them too.
struct Host {
  double jitter_s = 0;  ///< Each frame's stamp off its time by up to this, either way.
  bool twice = false;   ///< Each frame handed over twice, with the same count and stamp.
  bool noisy = false;   ///< The sensor's 2 % of noise.
  double phase = 0;     ///< The sensor's first sample, a fraction of its period after 0.

  [[nodiscard]] std::string Name() const {
    char text[96];
    std::snprintf(text, sizeof text, "jitter %.0f ms%s%s, phase %.2f", jitter_s * 1000,
                  twice ? ", twice" : "", noisy ? ", noisy" : "", phase);
    return text;
  }
};

/// A fault from `from_s` until `until_s`, scene time.
struct Span {
  Fault fault;
  double from_s, until_s;
};

/// What the sound signal starts from again at a fault's end.
struct Release {
  /// The value the sensor leaves at the fault's end for the sound signal to rise from; 255 for
  /// the faults that the speed model takes for no value or that end in a fall.
  float from_kmh = 0;
  /// The sensor's last reading before the fault; 0 when the fault starts with the drive.
  float before_kmh = 0;
};

/// A fixed number in -1 .. 1 for each of `n`: the same noise for the faulted drive and its twin.
double Scatter(int64_t n, uint32_t salt) {
  uint64_t x = static_cast<uint64_t>(n) * 0x9E3779B97F4A7C15u + salt * 0xBF58476D1CE4E5B9u;
  x ^= x >> 31;
  x *= 0x94D049BB133111EBu;
  x ^= x >> 29;
  return static_cast<double>(x % 2001) / 1000 - 1;
}

/// A cell beyond its bound: the cell, when its warning came as measured, whether it gave a
/// warning the twin lacks, and why. A listed cell must still warn, no later than measured.
struct Shortfall {
  const char* drive;
  Fault fault;
  double sensor_s, length_s, before_due_s;
  double measured_s;
  bool extra;
  const char* why;
};

// A report 30 km/h above 72 km/h is within what the vehicle can gain over the sensor's last second
// and the report period, with the noise of both readings (30.3 km/h with a report every 0.12 s): it
// is taken as the speed, and the headway is judged at 102 km/h, as a hard acceleration would be.
// After such a spike the headway's median holds its samples for up to 1.2 s more.
constexpr const char* kSpikeWithinReach =
    "a spike within the last second's reach cannot be told from a hard acceleration";

// Cells beyond their bound for a cause that lies in the rules, not in a reader of the speed. A
// sensor period of 0 lists the cell at every period.
const Shortfall kShortfalls[] = {
    // Headway warnings from 6.24 to 6.48 s, after the spike's end at 5.92 s, where the twin warns
    // of collision alone.
    {"Collision", Fault::kSpike30, 0, 1.5, -1, 4.92, true, kSpikeWithinReach},
    // Headway warnings at the time given, 0.48 to 3.6 s before the twin's; a single report of the
    // spike is enough.
    {"Headway", Fault::kSpike30, 0, 0.04, 1, 5.04, true, kSpikeWithinReach},
    {"Headway", Fault::kSpike30, 0, 0.5, 1, 4.92, true, kSpikeWithinReach},
    {"Headway", Fault::kSpike30, 0, 1.5, 0, 4.68, true, kSpikeWithinReach},
    {"Headway", Fault::kSpike30, 0, 1.5, 1, 3.72, true, kSpikeWithinReach},
    {"Headway", Fault::kSpike30, 0, 1.5, 3, 1.92, true, kSpikeWithinReach},
};

const Shortfall* ShortfallOf(const Drive& drive, const Cell& cell) {
  for (const Shortfall& listed : kShortfalls) {
    if (std::string(listed.drive) == drive.name && listed.fault == cell.fault &&
        (listed.sensor_s == 0 || std::abs(listed.sensor_s - cell.sensor_s) < 1e-6) &&
        std::abs(listed.length_s - cell.length_s) < 1e-6 &&
        std::abs(listed.before_due_s - cell.before_due_s) < 1e-6) {
      return &listed;
    }
  }
  return nullptr;
}

class SpeedFaultTable : public LayerRig,
                        public testing::WithParamInterface<std::pair<size_t, double>> {
 protected:
  SpeedFaultTable() { zq::platform::SetClockRate(1000); }

  const Drive& drive() const { return kDrives[GetParam().first]; }

  /// Plays the drive with the sensor reporting every `sensor_s` and the fault from `from_s` until
  /// `until_s`; returns the events of every frame.
  std::vector<Frame> Run(double sensor_s, Fault fault, double from_s, double until_s) {
    return Run(sensor_s, Host{}, {{fault, from_s, until_s}});
  }

  /// Plays the drive with the sensor measuring every `sensor_s`, the host's ways, and the faults;
  /// returns the events of every frame. `releases_` then holds what each fault ends in.
  std::vector<Frame> Run(double sensor_s, const Host& host, const std::vector<Span>& spans) {
    drive().scene(scene_);
    const sim::Curve truth = scene_.speed_kmh;
    const double phase_s = host.phase * sensor_s;
    const bool noisy = host.noisy;
    // When the sensor last measured at or before `t_s`.
    const auto sampled = [sensor_s, phase_s](double t_s) {
      return std::floor((t_s - phase_s) / sensor_s + 1e-9) * sensor_s + phase_s;
    };
    // The sensor's reading at its last update at or before `t_s`.
    const auto measured = [truth, sensor_s, phase_s, noisy, sampled](double t_s) {
      const double at_s = sampled(t_s);
      const double noise =
          noisy ? 1 + 0.02 * Scatter(std::llround((at_s - phase_s) / sensor_s), 7) : 1;
      return static_cast<float>(std::round(std::max(0.0, truth.At(at_s)) * noise));
    };
    truth_ = truth;
    releases_.clear();
    std::vector<float> stuck_kmh;
    for (const Span& span : spans) {
      stuck_kmh.push_back(measured(span.from_s - 1e-6));
      releases_.push_back({span.fault == Fault::kStuck ? stuck_kmh.back()
                           : span.fault == Fault::kDead || span.fault == Fault::kNotReady ? 0.f
                                                                                          : 255.f,
                           span.from_s > 0 ? stuck_kmh.back() : 0.f});
    }
    faulted_reports_ = 0;
    int* const faulted_reports = &faulted_reports_;
    reported_speed_kmh_ = [=](double t_s) {
      for (size_t i = 0; i < spans.size(); ++i) {
        const Span& span = spans[i];
        if (span.fault == Fault::kNone || t_s < span.from_s - 1e-9 || t_s >= span.until_s - 1e-9) {
          continue;
        }
        ++*faulted_reports;
        switch (span.fault) {
          case Fault::kNotReady:
          case Fault::kDead:
            return 0.f;
          case Fault::kNoValue:
            return 255.f;
          case Fault::kNaN:
            return kNaN;
          case Fault::kStuck:
            return stuck_kmh[i];
          case Fault::kSpike30:
            return measured(t_s) + 30;
          case Fault::kSpike150:
            return measured(t_s) + 150;
          case Fault::kNone:
            break;
        }
      }
      return measured(t_s);
    };
    if (host.jitter_s > 0) {
      const double jitter_s = host.jitter_s, step_s = drive().step_s;
      stamp_ = [jitter_s, step_s](double t_s) {
        return SceneStampUs(t_s + jitter_s * Scatter(std::llround(t_s / step_s), 11));
      };
    }
    EXPECT_EQ(Start(Flag(drive().channel)), 0);
    if (drive().region) {
      const _BsdWarnRegion region = Bands();
      EXPECT_EQ(QmSetBsdWarnRegion(&region, drive().channel), 0);
    }
    const double step_s = drive().step_s;
    for (int i = 0; i < std::lround(drive().length_s / step_s); ++i) {
      const double t_s = std::round(i * step_s * 1000) / 1000;
      EXPECT_EQ(Offer(drive().channel, t_s), 0);
      if (host.twice) {
        EXPECT_EQ(OfferAgain(drive().channel, t_s), 0);
      }
      Settle();
    }
    std::vector<Frame> frames;
    for (const Delivered& call : delivered_) frames.push_back({call.t_s, call.result.nEventType});
    StopAll();
    delivered_.clear();
    scene_ = {};
    stamp_ = nullptr;
    return frames;
  }

  /// When the faulted drive's warning is due at the latest, beside its twin that warned first at
  /// `sound_s`, from the faults of the drive last played; `held` says whether a fault's end is
  /// held, `extras` lists each event that begins in the faulted drive without the twin's.
  double DueS(double sound_s, double sensor_s, const Host& host, const std::vector<Span>& spans,
              const std::vector<Frame>& twin, const std::vector<Frame>& faulted, bool* held,
              std::string* extras) const {
    const double phase_s = host.phase * sensor_s;
    double due_s = sound_s;
    *held = false;
    double held_until_s = -1;  // when the last fault's held end is taken
    for (size_t i = 0; i < spans.size(); ++i) {
      const Span& span = spans[i];
      // The speed is sound again from the sensor's first sample at or after the fault's end. A
      // rise out of the fault's value beyond what the vehicle can gain in the sensor's slowest
      // period cannot be told from a fault at once: the speed model holds it back for up to its
      // longest hold.
      const double sound_again_s =
          std::ceil((span.until_s - phase_s) / sensor_s - 1e-9) * sensor_s + phase_s;
      const double again_kmh = truth_.At(sound_again_s);
      const double rise_kmh = again_kmh - releases_[i].from_kmh;
      // But a dead 0 that came after a speed is told from its end by that speed: a report nearer
      // it than the 0 ends the fault at once. Every drive changes speed well within what a
      // vehicle can, so that report is within reach of the speed before.
      // A fault that comes while the rise out of an earlier 0 is still held follows that 0: the
      // sensor's reading between them was never taken.
      const bool after_held_zero =
          i > 0 && span.from_s < held_until_s && releases_[i - 1].from_kmh == 0;
      const float before_kmh = after_held_zero ? 0.f : releases_[i].before_kmh;
      const bool ended_by_before =
          span.fault == Fault::kDead && before_kmh > 0 && again_kmh > before_kmh / 2;
      const bool span_held = rise_kmh > kReachKmh && !ended_by_before;
      *held = *held || span_held;
      const double hold_s = span_held ? zq::vehicle::SpeedModel::kLongestHoldMs / 1000.0 : 0;
      due_s = std::max(due_s, sound_again_s + hold_s + drive().see_s);
      held_until_s = span_held ? sound_again_s + hold_s : -1;
    }
    due_s += 1e-6;

    // Each warning event that begins in the faulted drive must be one the twin gives at about
    // that time: the twin carries it from kSameEventS before until a frame after, or began it
    // earlier and this one comes no later than the cell's due time (a late warning is the
    // lateness check's to bound). So a warning that a fault interrupts and that goes on after it
    // is no new warning, while the twin goes on warning too.
    extras->clear();
    uint32_t before = 0;
    for (const Frame& frame : faulted) {
      for (uint32_t event = 1; event != 0; event <<= 1) {
        if ((frame.events & event) == 0 || (before & event) != 0) continue;
        const std::optional<double> twin_first_s = First(twin, event);
        const bool answered =
            Carries(twin, event, frame.t_s - kSameEventS, frame.t_s + drive().step_s) ||
            (twin_first_s && *twin_first_s <= frame.t_s && frame.t_s <= due_s);
        if (!answered) {
          char text[48];
          std::snprintf(text, sizeof text, " 0x%x at %.2f", event, frame.t_s);
          *extras += text;
        }
      }
      before = frame.events;
    }
    return due_s;
  }

  sim::Curve truth_;
  /// What each fault of the last drive played ends in.
  std::vector<Release> releases_;
  /// The reports of the last drive played that carried the fault.
  int faulted_reports_ = 0;
};

// The cells of one sensor period: every fault, length and place, the not-ready sensor from the
// start until each place.
std::vector<Cell> CellsOf(double sensor_s) {
  constexpr double kPlaces[] = {-1, 0, 1, 3};  // the fault's end before the twin's warning
  std::vector<Cell> cells;
  for (const double before_due_s : kPlaces) {
    cells.push_back({sensor_s, Fault::kNotReady, 0, before_due_s});
    for (const Fault fault : {Fault::kDead, Fault::kNoValue, Fault::kNaN, Fault::kStuck,
                              Fault::kSpike30, Fault::kSpike150}) {
      for (const double length_s : {0.04, 0.5, 1.5, 4.0, 10.0}) {
        const bool spike = fault == Fault::kSpike30 || fault == Fault::kSpike150;
        if (spike && length_s > 3) continue;  // a spike lasts one report to 3 s
        cells.push_back({sensor_s, fault, length_s, before_due_s});
      }
    }
  }
  return cells;
}

TEST_P(SpeedFaultTable, EachWarningComesByTheFaultsEndAndNoneTheTwinLacks) {
  const double sensor_s = GetParam().second;
  const std::vector<Frame> twin = Run(sensor_s, Fault::kNone, 0, 0);
  const std::optional<double> sound_s = First(twin, drive().event);
  ASSERT_TRUE(sound_s) << drive().name << " with a sound sensor every " << sensor_s << " s";
  std::printf("%s, sensor every %.2f s: sound at %.2f s\n", drive().name, sensor_s, *sound_s);

  const std::vector<Cell> cells =
      test::SweepSample(CellsOf(sensor_s), 4,
                        static_cast<uint32_t>(GetParam().first * 31 + std::lround(sensor_s * 100)));
  int late = 0, extra = 0, listed_cells = 0;
  for (const Cell& cell : cells) {
    const double until_s = std::max(*sound_s - cell.before_due_s, drive().step_s);
    // The layer takes the speed with each frame, so a fault lasts at least the frame that
    // carries it: a shorter one may fall between two forward frames and leave the drive sound.
    const double from_s = cell.fault == Fault::kNotReady
                              ? 0
                              : std::max(0.0, until_s - std::max(cell.length_s, drive().step_s));
    const std::vector<Frame> faulted = Run(sensor_s, cell.fault, from_s, until_s);
    EXPECT_GT(faulted_reports_, 0)
        << drive().name << " " << Name(cell.fault) << " " << cell.length_s << " s, ending "
        << cell.before_due_s << " s before: no frame carried the fault";
    bool held = false;
    std::string extras;
    const double due_s = DueS(*sound_s, sensor_s, Host{}, {{cell.fault, from_s, until_s}}, twin,
                              faulted, &held, &extras);
    const std::optional<double> warned_s = First(faulted, drive().event);

    char row[200];
    std::snprintf(row, sizeof row,
                  "%s | %.2f | %s %.2f s, ending %.0f s before | %.2f-%.2f | %.2f (sound %.2f, due "
                  "by %.2f%s)",
                  drive().name, sensor_s, Name(cell.fault), cell.length_s, cell.before_due_s,
                  from_s, until_s, warned_s.value_or(-1), *sound_s, due_s, held ? ", held" : "");
    const bool on_time = warned_s && *warned_s <= due_s;
    const Shortfall* listed = ShortfallOf(drive(), cell);
    if (!on_time || !extras.empty() || listed != nullptr) {
      std::printf("%s%s%s%s%s\n", row, extras.empty() ? "" : " extra:", extras.c_str(),
                  listed == nullptr ? "" : "; listed: ", listed == nullptr ? "" : listed->why);
    }
    if (listed != nullptr) {
      ++listed_cells;
      ASSERT_TRUE(warned_s) << row;
      EXPECT_LE(*warned_s, listed->measured_s + 1e-6) << row << " later than listed";
      if (!listed->extra) {
        EXPECT_EQ(extras, "") << row;
      }
      continue;
    }
    late += !on_time;
    extra += !extras.empty();
    EXPECT_TRUE(on_time) << row;
    EXPECT_EQ(extras, "") << row;
  }
  std::printf(
      "%s, sensor every %.2f s: %zu cells, %d listed, and of the others %d late, %d with warnings "
      "the twin lacks\n",
      drive().name, sensor_s, cells.size(), listed_cells, late, extra);
}

/// A cell of the product of hosts and faults: one fault or two, ending `before_due_s` before the
/// twin's warning; a second fault begins `gap_s` after the first one ends.
struct HostCell {
  Host host;
  Fault first;
  double first_s;
  Fault second;  ///< kNone: a single fault.
  double second_s, gap_s;
  double before_due_s;

  [[nodiscard]] std::string Name() const {
    char text[160];
    std::snprintf(text, sizeof text, "%s; %s %.2f s", host.Name().c_str(), ::Name(first), first_s);
    std::string name = text;
    if (second != Fault::kNone) {
      std::snprintf(text, sizeof text, ", %.1f s later %s %.2f s", gap_s, ::Name(second), second_s);
      name += text;
    }
    std::snprintf(text, sizeof text, ", ending %.0f s before", before_due_s);
    return name + text;
  }
};

/// The product of the hosts' ways (stamps jittered by 10 ms either way, frames handed over twice,
/// the sensor's noise and phase) with single faults and pairs of them 0.5 to 3 s apart (a longer
/// gap does not fit the drives), in a seeded order: the first `keep` cells of it.
std::vector<HostCell> HostCellsOf(uint32_t seed, size_t keep) {
  constexpr Fault kFaults[] = {Fault::kDead,  Fault::kNoValue, Fault::kNaN,
                               Fault::kStuck, Fault::kSpike30, Fault::kSpike150};
  constexpr double kLengths[] = {0.04, 0.5, 1.5};
  constexpr double kPlaces[] = {-1, 0, 1, 3};
  std::vector<Host> hosts;
  for (const double jitter_s : {0.0, 0.01}) {
    for (const bool twice : {false, true}) {
      for (const bool noisy : {false, true}) {
        for (const double phase : {0.0, 0.5}) hosts.push_back({jitter_s, twice, noisy, phase});
      }
    }
  }
  std::vector<HostCell> cells;
  for (const Host& host : hosts) {
    for (const double before_due_s : kPlaces) {
      cells.push_back({host, Fault::kNotReady, 0, Fault::kNone, 0, 0, before_due_s});
      // Not ready from the start until `gap_s` before the second fault.
      for (const Fault second : kFaults) {
        for (const double second_s : kLengths) {
          for (const double gap_s : {0.5, 1.5, 3.0}) {
            cells.push_back({host, Fault::kNotReady, 0, second, second_s, gap_s, before_due_s});
          }
        }
      }
      for (const Fault first : kFaults) {
        for (const double first_s : kLengths) {
          cells.push_back({host, first, first_s, Fault::kNone, 0, 0, before_due_s});
          for (const Fault second : kFaults) {
            for (const double second_s : kLengths) {
              for (const double gap_s : {0.5, 1.5, 3.0}) {
                cells.push_back({host, first, first_s, second, second_s, gap_s, before_due_s});
              }
            }
          }
        }
      }
    }
  }
  std::mt19937 random(seed);
  std::shuffle(cells.begin(), cells.end(), random);
  cells.resize(std::min(keep, cells.size()));
  return cells;
}

/// A cell of the product beyond its bound for a cause that lies in the rules, by its name.
struct HostShortfall {
  const char* drive;
  double sensor_s;
  const char* cell;
  double measured_s;
  bool extra;
  const char* why;
};

// Every one holds a spike of +30 km/h within the last second's reach: headway warnings the twin
// lacks, at the time given or from the spike on, as in the table's own listed cells.
const std::vector<HostShortfall> kHostShortfalls = {
    {"Collision", 0.2,
     "jitter 0 ms, phase 0.50; NaN 1.50 s, 3.0 s later spike +30 1.50 s, ending -1 s before", 4.92,
     true, kSpikeWithinReach},
    {"Collision", 1,
     "jitter 0 ms, phase 0.00; spike +30 1.50 s, 1.5 s later spike +30 1.50 s, ending -1 s before",
     4.80, true, kSpikeWithinReach},
    {"Headway", 0.02,
     "jitter 0 ms, phase 0.50; stuck 1.50 s, 3.0 s later spike +30 0.50 s, ending 1 s before", 4.92,
     true, kSpikeWithinReach},
    {"Headway", 0.02,
     "jitter 0 ms, twice, phase 0.00; spike +30 1.50 s, 0.5 s later NaN 0.50 s, ending -1 s before",
     4.68, true, kSpikeWithinReach},
    {"Headway", 0.1,
     "jitter 0 ms, phase 0.00; spike +30 1.50 s, 3.0 s later dead 0 0.04 s, ending -1 s before",
     2.52, true, kSpikeWithinReach},
    {"Headway", 0.1,
     "jitter 10 ms, phase 0.50; stuck 0.04 s, 0.5 s later spike +30 1.50 s, ending 3 s before",
     1.92, true, kSpikeWithinReach},
    {"Headway", 0.1,
     "jitter 10 ms, twice, phase 0.00; NaN 0.50 s, 0.5 s later spike +30 0.04 s, ending 3 s before",
     3.36, true, kSpikeWithinReach},
    {"Headway", 0.2,
     "jitter 0 ms, phase 0.50; spike +30 1.50 s, 0.5 s later dead 0 0.04 s, ending 1 s before",
     3.00, true, kSpikeWithinReach},
    {"Headway", 0.5,
     "jitter 10 ms, phase 0.00; dead 0 0.50 s, 0.5 s later spike +30 1.50 s, ending 3 s before",
     1.92, true, kSpikeWithinReach},
    {"Headway", 0.5,
     "jitter 10 ms, twice, phase 0.50; NaN 0.50 s, 0.5 s later spike +30 1.50 s, ending 1 s before",
     3.84, true, kSpikeWithinReach},
    {"Headway", 1,
     "jitter 0 ms, twice, noisy, phase 0.50; NaN 0.50 s, 0.5 s later spike +30 0.04 s, ending 1 s "
     "before",
     4.92, true, kSpikeWithinReach},
    {"Headway", 1,
     "jitter 0 ms, twice, phase 0.50; spike +150 0.04 s, 3.0 s later spike +30 0.04 s, ending 1 s "
     "before",
     5.04, true, kSpikeWithinReach},
    {"Headway", 1,
     "jitter 10 ms, noisy, phase 0.50; stuck 0.04 s, 1.5 s later spike +30 0.04 s, ending 1 s "
     "before",
     4.92, true, kSpikeWithinReach},
    {"Headway", 1,
     "jitter 10 ms, twice, noisy, phase 0.00; 255 1.50 s, 1.5 s later spike +30 0.04 s, ending 1 s "
     "before",
     4.92, true, kSpikeWithinReach},
};

// The hosts' ways and pairs of faults, each cell beside its twin with the same host's ways: the
// same checks as the table's. The product is large; natively a seeded sample of it runs, the same
// cells on every run, and under the sanitizers a few of those.
TEST_P(SpeedFaultTable, HostsWaysAndPairsOfFaultsBesideTheirTwins) {
  const double sensor_s = GetParam().second;
  const auto seed = static_cast<uint32_t>(GetParam().first * 31 + std::lround(sensor_s * 100));
  const std::vector<HostCell> cells = test::SweepSample(HostCellsOf(seed, 40), 1, seed);
  std::vector<std::pair<std::string, std::vector<Frame>>> twins;
  int late = 0, extra = 0, listed_cells = 0;
  for (const HostCell& cell : cells) {
    const std::string host = cell.host.Name();
    auto twin = std::find_if(twins.begin(), twins.end(),
                             [&](const auto& played) { return played.first == host; });
    if (twin == twins.end()) {
      twins.emplace_back(host, Run(sensor_s, cell.host, {}));
      twin = std::prev(twins.end());
    }
    const std::optional<double> sound_s = First(twin->second, drive().event);
    ASSERT_TRUE(sound_s) << drive().name << " with a sound sensor every " << sensor_s << " s, "
                         << host;

    // The last fault ends `before_due_s` before the twin's warning; each lasts at least a frame.
    const double until_s = std::max(*sound_s - cell.before_due_s, drive().step_s);
    std::vector<Span> spans;
    if (cell.first == Fault::kNotReady && cell.second == Fault::kNone) {
      spans.push_back({Fault::kNotReady, 0, until_s});
    } else if (cell.first == Fault::kNotReady) {
      const double second_s = std::max(cell.second_s, drive().step_s);
      const double first_until_s = until_s - second_s - cell.gap_s;
      if (first_until_s > 0) spans.push_back({Fault::kNotReady, 0, first_until_s});
      spans.push_back({cell.second, std::max(0.0, until_s - second_s), until_s});
    } else {
      const double second_s = std::max(cell.second_s, drive().step_s);
      const double first_until_s =
          cell.second == Fault::kNone ? until_s : until_s - second_s - cell.gap_s;
      // A first fault needs the sensor's slowest period of sound signal before it: one at the
      // drive's first reports has no speed to be told from (the not-ready sensor is that case).
      const double first_from_s =
          std::max(kSoundLeadS, first_until_s - std::max(cell.first_s, drive().step_s));
      if (first_until_s > first_from_s) spans.push_back({cell.first, first_from_s, first_until_s});
      if (cell.second != Fault::kNone) {
        spans.push_back({cell.second, std::max(0.0, until_s - second_s), until_s});
      }
    }
    const std::vector<Frame> faulted = Run(sensor_s, cell.host, spans);
    const std::string name =
        std::string(drive().name) + " every " + std::to_string(sensor_s) + " s, " + cell.Name();
    EXPECT_GT(faulted_reports_, 0) << name << ": no frame carried the fault";
    bool held = false;
    std::string extras;
    const double due_s =
        DueS(*sound_s, sensor_s, cell.host, spans, twin->second, faulted, &held, &extras);
    const std::optional<double> warned_s = First(faulted, drive().event);
    std::string row = " |";
    for (const Span& span : spans) {
      char text[64];
      std::snprintf(text, sizeof text, " %s %.2f-%.2f", ::Name(span.fault), span.from_s,
                    span.until_s);
      row += text;
    }
    char text[96];
    std::snprintf(text, sizeof text, " | %.2f (sound %.2f, due by %.2f%s)", warned_s.value_or(-1),
                  *sound_s, due_s, held ? ", held" : "");
    row += text;
    const bool on_time = warned_s && *warned_s <= due_s;
    const auto listed = std::find_if(
        kHostShortfalls.begin(), kHostShortfalls.end(), [&](const HostShortfall& shortfall) {
          return drive().name == std::string(shortfall.drive) &&
                 std::abs(shortfall.sensor_s - sensor_s) < 1e-6 && cell.Name() == shortfall.cell;
        });
    const bool is_listed = listed != kHostShortfalls.end();
    if (!on_time || !extras.empty() || is_listed) {
      std::printf("%s%s%s%s%s%s\n", name.c_str(), row.c_str(),
                  extras.empty() ? "" : " extra:", extras.c_str(), is_listed ? "; listed: " : "",
                  is_listed ? listed->why : "");
    }
    if (is_listed) {
      ++listed_cells;
      ASSERT_TRUE(warned_s) << name << row;
      EXPECT_LE(*warned_s, listed->measured_s + 1e-6) << name << row << " later than listed";
      if (!listed->extra) {
        EXPECT_EQ(extras, "") << name << row;
      }
      continue;
    }
    late += !on_time;
    extra += !extras.empty();
    EXPECT_TRUE(on_time) << name << row;
    EXPECT_EQ(extras, "") << name << row;
  }
  std::printf(
      "%s, sensor every %.2f s: %zu cells of hosts and pairs (%zu twins), %d listed, and of the "
      "others %d late, %d with warnings the twin lacks\n",
      drive().name, sensor_s, cells.size(), twins.size(), listed_cells, late, extra);
}

std::vector<std::pair<size_t, double>> Params() {
  std::vector<std::pair<size_t, double>> params;
  for (size_t drive = 0; drive < std::size(kDrives); ++drive) {
    for (const double sensor_s : {0.02, 0.1, 0.2, 0.5, 1.0}) params.emplace_back(drive, sensor_s);
  }
  return params;
}

INSTANTIATE_TEST_SUITE_P(Drives, SpeedFaultTable, testing::ValuesIn(Params()),
                         [](const testing::TestParamInfo<std::pair<size_t, double>>& info) {
                           return std::string(kDrives[info.param.first].name) + "Every" +
                                  std::to_string(std::lround(info.param.second * 1000)) + "ms";
                         });

}  // namespace
