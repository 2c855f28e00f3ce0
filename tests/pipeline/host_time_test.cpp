// What the host's clock may do to the warnings: every pattern of frame stamps against every
// behaviour that a warning waits for. Each warning must come when the scene says it is due, as with
// a sound clock: an odd stamp may neither silence it nor count as evidence for it.

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "src/pipeline/events/decision.h"
#include "src/pipeline/events/vote_machine.h"
#include "src/pipeline/frame_clock.h"
#include "tests/pipeline/layer_rig.h"

namespace {

using sim::Curve;

constexpr uint64_t kHourUs = 3'600'000'000;

/// One way in which the host sends its frames: here, how it stamps them. The clock misbehaves from
/// the first frame at or after `fault_s`; `step_s` is the time between frames. A pattern of
/// other values a host sends with its frames would be a further member, and further rows.
struct Stamps {
  const char* name;
  uint64_t (*stamp)(double t_s, double fault_s, double step_s);
};

bool IsFaultFrame(double t_s, double fault_s, double step_s) {
  return t_s >= fault_s - 1e-6 && t_s < fault_s + step_s - 1e-6;
}

uint64_t Sound(double t_s) { return LayerRig::SceneStampUs(t_s); }

const Stamps kStamps[] = {
    {"Sound", [](double t_s, double, double) { return Sound(t_s); }},
    {"StandsStill",
     [](double t_s, double fault_s, double) { return Sound(t_s < fault_s ? t_s : fault_s); }},
    {"GoesBackAnHour", [](double t_s, double fault_s,
                          double) { return Sound(t_s) - (t_s < fault_s - 1e-6 ? 0 : kHourUs); }},
    {"LeapsAnHourOnce",
     [](double t_s, double fault_s, double step_s) {
       return Sound(t_s) + (IsFaultFrame(t_s, fault_s, step_s) ? kHourUs : 0);
     }},
    {"LeapsToTheEndOnce",
     [](double t_s, double fault_s, double step_s) {
       return IsFaultFrame(t_s, fault_s, step_s) ? std::numeric_limits<uint64_t>::max()
                                                 : Sound(t_s);
     }},
    {"ZeroThroughout", [](double, double, double) { return uint64_t{0}; }},
    {"SetAnHourForward", [](double t_s, double fault_s,
                            double) { return Sound(t_s) + (t_s < fault_s - 1e-6 ? 0 : kHourUs); }},
};

/// What the row waits for in what is delivered.
enum class Watch { kEvent, kCargoStatus, kHoldEnd };

/// A behaviour, and when the scene makes its warning due. The clock misbehaves while the
/// behaviour goes on, before the warning is due, at a frame that the channel looks at.
struct Behaviour {
  const char* name;
  int channel;
  void (*scene)(sim::Scene&);
  double step_s, until_s, fault_s;
  double look_s;  // between the frames that the channel looks at
  Watch watch;
  uint32_t event;
  double earliest_s, latest_s;
};

// The cabin, cargo and belt channels look at every sixth frame; forward tracking counts a frame
// every 0.12 s.
constexpr double kLookS = 0.24;
constexpr double kForwardStepS = 0.12;

// The driver's and the cabin's rows follow driver_test.cpp and cabin_test.cpp, the forward ones
// forward_test.cpp and the hold fisheye_output_test.cpp.
const Behaviour kBehaviours[] = {
    {"Smoking", DATA_CHANNEL_DSM,
     [](sim::Scene& scene) {
       scene.speed_kmh = 50;
       scene.driver.cigarette = Curve::Step(1.2, 0, 1);
     },
     0.04, 4, 2.0, 0.04, Watch::kEvent, EVENT_SMOKE, 3.16, 3.24},
    {"Phone", DATA_CHANNEL_DSM,
     [](sim::Scene& scene) {
       scene.speed_kmh = 50;
       scene.driver.phone = Curve::Step(1.2, 0, 1);
     },
     0.04, 5, 2.4, 0.04, Watch::kEvent, EVENT_CALL, 4.16, 4.24},
    // The eyes' usual opening is learned over the first 20 s.
    {"EyesClosed", DATA_CHANNEL_DSM,
     [](sim::Scene& scene) {
       scene.speed_kmh = 50;
       scene.driver.eye_opening = Curve::Step(25, 0.3, 0.01);
     },
     0.04, 29, 26.5, 0.04, Watch::kEvent, EVENT_EYE_CLOSING, 27.95, 28.45},
    {"CabinBelt", DATA_CHANNEL_BELT,
     [](sim::Scene& scene) {
       scene.cabin = {1, 0, 1, 0};
     },
     0.04, 31, 5.04, kLookS, Watch::kEvent, EVENT_SEAT_BELT, 30 - kLookS, 30 + kLookS},
    {"HandsOff", DATA_CHANNEL_BELT,
     [](sim::Scene& scene) {
       scene.cabin = {1, 1, 0, 0};
     },
     0.04, 3, 0.96, kLookS, Watch::kEvent, EVENT_HANDS_OFF_WHEEL, 2 - kLookS, 2 + kLookS},
    {"DriverCameraBelt", DATA_CHANNEL_DSM_BELT,
     [](sim::Scene& scene) { scene.driver.belt = Curve::During(1, 12, 0, 1); }, 0.04, 12, 5.04,
     kLookS, Watch::kEvent, EVENT_SEAT_BELT, 11.2 - kLookS, 11.2 + kLookS},
    // Closed from the start: the state is reported once it has held for 10 s.
    {"Cargo", DATA_CHANNEL_CARGO, [](sim::Scene&) {}, 0.04, 11, 5.04, kLookS, Watch::kCargoStatus,
     0, 10, 10 + 2 * kLookS},
    // The car is reached at 6 s, and the warning is due 2.4 s before.
    {"Collision", DATA_CHANNEL_ADAS,
     [](sim::Scene& scene) {
       scene.speed_kmh = 36;
       scene.road_users = {{sim::Kind::kCar, 60}};
     },
     kForwardStepS, 5.4, 2.4, kForwardStepS, Watch::kEvent, EVENT_FCW, 3.3, 4.0},
    // The left side is on the line at 4.95 s, and 0.35 m beyond it at 6 s.
    {"LaneDeparture", DATA_CHANNEL_ADAS,
     [](sim::Scene& scene) {
       scene.speed_kmh = 80;
       scene.x_m = {{2.4, 0}, {6, -1.2}};
     },
     kForwardStepS, 6, 3.6, kForwardStepS, Watch::kEvent, EVENT_LDW_LEFT, 4.95, 6},
    // Warned of until 1 s; the corrected picture is held for 200 ms after the last warning.
    {"FisheyeHold", DATA_CHANNEL_FISHEYE_RIGHT,
     [](sim::Scene& scene) {
       scene.figures = {{sim::Camera::kFisheyeRight, sim::Kind::kPerson, 850, 500}};
     },
     0.04, 1.6, 1.04, 0.04, Watch::kHoldEnd, EVENT_BSD_WARN, 1.16, 1.24},
};

void PrintTo(const Stamps& stamps, std::ostream* out) { *out << stamps.name; }
void PrintTo(const Behaviour& behaviour, std::ostream* out) { *out << behaviour.name; }

class HostTime : public LayerRig,
                 public testing::WithParamInterface<std::tuple<Behaviour, Stamps>> {
 protected:
  /// Plays the row and returns when its warning came, in scene time.
  std::optional<double> Run(const Behaviour& behaviour, const Stamps& stamps) {
    behaviour.scene(scene_);
    stamp_ = [&](double t_s) { return stamps.stamp(t_s, behaviour.fault_s, behaviour.step_s); };
    EXPECT_EQ(Start(Flag(behaviour.channel)), 0);
    if (behaviour.watch == Watch::kHoldEnd) return RunHold(behaviour);
    Play(behaviour.channel, 0, behaviour.until_s, behaviour.step_s);
    for (const Delivered& call : delivered_) {
      const bool seen = behaviour.watch == Watch::kCargoStatus
                            ? call.result.nCargoCloseStatus != 0
                            : (call.result.nEventType & behaviour.event) != 0;
      if (seen) return call.t_s;
    }
    return std::nullopt;
  }

  // The first frame after the last warning that is shown as the camera took it.
  std::optional<double> RunHold(const Behaviour& behaviour) {
    const int channel = behaviour.channel;
    QmFishUndistortEnable(1, 200);
    struct Shown {
      double t_s;
      bool warned, corrected;
    };
    std::vector<Shown> shown;
    std::pair<HostTime*, std::vector<Shown>*> listener{this, &shown};
    QmSetFishUndistortOutFuncCallback(
        channel, 1,
        [](int, _ObjectTrackEventResult* result, _HD_VIDEO_FRAME* picture, void* user) {
          auto& [rig, into] = *static_cast<decltype(listener)*>(user);
          into->push_back({rig->OfferedAt(result->nFrameId).value_or(-1), result->nEventType != 0,
                           picture->width != sim::kFrameWidth});
          return 0;
        },
        &listener);
    Play(channel, 0, 0.6, behaviour.step_s);
    _BsdWarnRegion region = {
        {{500, 200}, {1200, 200}, {1200, 700}, {500, 700}, {500, 700}, {500, 700}}, {}, {}};
    EXPECT_EQ(QmSetBsdWarnRegion(&region, channel), 0);
    Play(channel, 0.6, 1, behaviour.step_s);
    region = {};
    QmSetBsdWarnRegion(&region, channel);
    Play(channel, 1, behaviour.until_s, behaviour.step_s);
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

// A stamp that stands still or goes back costs the windows at most the one step to its frame, so a
// warning may come one look later than with a sound clock.
TEST_P(HostTime, EachWarningComesWhenTheSceneMakesItDue) {
  const auto& [behaviour, stamps] = GetParam();
  const std::optional<double> came_s = Run(behaviour, stamps);
  RecordProperty("came_s", came_s ? std::to_string(*came_s) : "never");
  ASSERT_TRUE(came_s) << "never";
  const double late_s = stamps.stamp == kStamps[0].stamp ? 0 : behaviour.look_s;
  EXPECT_GE(*came_s, behaviour.earliest_s - 1e-6) << "early";
  EXPECT_LE(*came_s, behaviour.latest_s + late_s + 1e-6) << "late";
}

INSTANTIATE_TEST_SUITE_P(Patterns, HostTime,
                         testing::Combine(testing::ValuesIn(kBehaviours),
                                          testing::ValuesIn(kStamps)),
                         [](const testing::TestParamInfo<HostTime::ParamType>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace

namespace qm::pipeline {
namespace {

// Stamps in microseconds and the channel's times they give, at a period of 40 ms, by hand.
TEST(FrameClock, FollowsStepsOfAMillisecondToASecondAndCountsAPeriodForAnyOther) {
  constexpr uint64_t kEnd = std::numeric_limits<uint64_t>::max();
  const std::pair<uint64_t, uint64_t> kFrames[] = {
      {5'000'000, 5'000'000},  // the first stamp sets the start
      {5'040'000, 5'040'000},  //
      {5'041'000, 5'041'000},  // the shortest step
      {5'041'999, 5'081'000},  // shorter: it stands still
      {6'041'999, 6'081'000},  // the longest step
      {7'042'000, 6'121'000},  // longer: a leap
      {7'082'000, 6'161'000},  // followed from there
      {0, 6'201'000},          // back
      {40'000, 6'241'000},     //
      {kEnd, 6'281'000},       //
      {80'000, 6'321'000},     // back from the end of the range, however near it
      {80'000, 6'361'000},     //
  };
  FrameClock clock(40'000);
  for (const auto& [stamp_us, time_us] : kFrames) EXPECT_EQ(clock.Advance(stamp_us), time_us);

  FrameClock from_the_end(240'000);
  EXPECT_EQ(from_the_end.Advance(kEnd), FrameClock::kLatestStartUs);
  EXPECT_EQ(from_the_end.Advance(kEnd), FrameClock::kLatestStartUs + 240'000);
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
