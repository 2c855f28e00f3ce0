#include "adas/imu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "src/lane/imu/imu_motion.h"

namespace qm::lane {
namespace {

constexpr float kDegreesPerRadian = 57.29578f;

// A sensor whose axes are the camera's (y down), sampled every 10 ms.
class Imu : public testing::Test {
 protected:
  Imu() {
    const float aligned[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    QmSetRciParas(aligned);
    QmInitialImuData();
  }
  ~Imu() override { QmInitialImuData(); }  // The state is the process's; the next test finds none.

  void Feed(int samples) {
    for (int i = 0; i < samples; ++i) {
      time_ms_ += 10;
      _Qm_Imu_data_ sample{};
      sample.nTimeStamp = time_ms_ + 30;
      for (int axis = 0; axis < 3; ++axis) {
        const float noise = (time_ms_ / 10 >> axis) % 2 == 0 ? noise_ : -noise_;
        sample.fAcc[axis] = (force_[axis] + noise) * 1000;
        sample.fGyro[axis] = (rate_[axis] + noise / 100) * kDegreesPerRadian;
      }
      sample.fSpeed = speed_mps_ * 3.6f;
      if (alter_) alter_(sample);
      QmSetImuDataInfo(0, &sample);
    }
  }

  // Feeds `samples` and processes a frame taken `early_ms` before the last of them.
  int Frame(int samples, int early_ms = 0) {
    Feed(samples);
    SetImuFrameTime(time_ms_ - early_ms);
    return QmProcessImuData();
  }

  static float TurnAboutZ() { return std::atan2(QmGetRotationData()[3], QmGetRotationData()[0]); }
  static float TurnAboutY() { return std::atan2(QmGetRotationData()[2], QmGetRotationData()[0]); }

  int64_t time_ms_ = 1'000'000;
  std::array<float, 3> force_ = {0, -9.81f, 0};
  std::array<float, 3> rate_ = {};
  float noise_ = 0;
  float speed_mps_ = 0;
  std::function<void(_Qm_Imu_data_&)> alter_;  ///< What the host does to each sample it sends.
};

TEST_F(Imu, StartsAfter301StillSamples) {
  speed_mps_ = 5;
  Frame(700);
  speed_mps_ = 0.05f;
  force_ = {0, -10, 0};
  rate_ = {0.002f, 0, 0};
  Frame(299);  // The last moving sample counts as one.
  EXPECT_EQ(QmGetInitalSuccessFlag(), 0);
  Feed(1);
  EXPECT_EQ(TryInitalStatusBiasSingleDataTracking(), 0);
  EXPECT_EQ(QmGetInitalSuccessFlag(), 1);
  EXPECT_EQ(TryInitalStatusBiasSingleDataTracking(), 1);

  const float* state = QmGetGlobalState();
  EXPECT_NEAR(state[3], -0.19, 2e-3);  // The accelerometer's bias.
  EXPECT_NEAR(state[5], 0.002, 2e-5);  // The gyroscope's.
  EXPECT_NEAR(state[9], -9.81, 1e-4);  // Gravity.

  QmUnInitialImuData();
  EXPECT_EQ(Frame(1), 0);
  EXPECT_EQ(QmGetInitalSuccessFlag(), 0);
}

TEST_F(Imu, DoesNotStartWithADeadAccelerometer) {
  force_ = {};
  EXPECT_EQ(Frame(400), 0);
  EXPECT_EQ(QmGetInitalSuccessFlag(), 0);
}

TEST_F(Imu, IntegratesTheRateLessItsBiasOverExactlyTheFrameInterval) {
  rate_[2] = 0.02f;
  Frame(301);
  rate_[2] += 0.1f;
  Frame(5);
  Frame(10);
  EXPECT_NEAR(TurnAboutZ(), 0.01, 1e-4);
  Frame(10, 5);
  EXPECT_NEAR(TurnAboutZ(), 0.0095, 1e-5);
  Frame(10, -4);
  EXPECT_NEAR(TurnAboutZ(), 0.0109, 1e-5);

  EXPECT_EQ(QmGetImuChangeFlag(), 0);
  Frame(10);  // The fifth turning interval.
  EXPECT_EQ(QmGetImuChangeFlag(), 1);
  rate_[2] = 0.02f;
  for (int frame = 0; frame < 4; ++frame) Frame(10);
  EXPECT_EQ(QmGetImuChangeFlag(), 0);
}

TEST_F(Imu, TellsAccelerationFromTilt) {
  constexpr float kPitch = 0.05f;
  force_ = {0, -9.81f * std::cos(kPitch), -9.81f * std::sin(kPitch)};
  noise_ = 0.002f;
  Frame(301);
  force_[2] += 1.5f;  // Mistaken for gravity, this would add 0.15 rad.
  for (int frame = 0; frame < 40; ++frame) {
    for (int i = 0; i < 9; ++i, speed_mps_ += 0.015f) Feed(1);
    ASSERT_EQ(Frame(1), 1);
    speed_mps_ += 0.015f;
  }
  EXPECT_NEAR(QmGetGlobalState()[0], 6, 0.1);
  EXPECT_NEAR(QmGetGlobalState()[1], 1.5, 0.05);
  EXPECT_NEAR(QmGetRotationR0Ptr()[7], std::sin(kPitch), 0.005);
  EXPECT_EQ(Frame(0), 0);  // No newer sample has been used.
}

TEST_F(Imu, RunsTheFilterOnlyToATimeLaterThanTheLastSampleUsed) {
  noise_ = 0.002f;
  Frame(301);
  speed_mps_ = 1;
  ASSERT_EQ(Frame(4), 1);  // Up to the newest sample, at the frame's time.
  const int64_t used_ms = time_ms_;
  const std::vector<float> before(QmGetGlobalState(), QmGetGlobalState() + 11);
  Feed(1);
  EXPECT_EQ(QmGetRotationIntegrationSingleDataTracking(0, used_ms), 0);
  EXPECT_EQ(std::vector<float>(QmGetGlobalState(), QmGetGlobalState() + 11), before);
  EXPECT_EQ(QmGetRotationIntegrationSingleDataTracking(0, used_ms + 1), 1);
  EXPECT_NE(std::vector<float>(QmGetGlobalState(), QmGetGlobalState() + 11), before);
}

TEST_F(Imu, CatchesUpAfterAPauseLongerThanTheRing) {
  noise_ = 0.002f;
  Frame(301);
  Frame(700);
  speed_mps_ = 1;
  for (int frame = 0; frame < 10; ++frame) Frame(10);
  EXPECT_NEAR(QmGetGlobalState()[0], 1, 0.1);
}

TEST_F(Imu, TakesSamplesAndFrameTimesFromOtherThreads) {
  noise_ = 0.002f;
  Frame(301);
  std::thread worker([start_ms = time_ms_] {
    for (int64_t frame = 1; frame <= 20; ++frame) SetImuFrameTime(start_ms + 100 * frame);
  });
  std::thread sensor([this] { Feed(2000); });
  for (int frame = 0; frame < 20; ++frame) QmProcessImuData();
  worker.join();
  sensor.join();
  EXPECT_EQ(QmGetImuBufferCounters(), 2301);
  EXPECT_NEAR(QmGetGlobalState()[9], -9.81, 0.01);
}

// A host's clock and sensor as they go wrong: from the `kFaultAt`-th sample of a drive on, or at
// that sample alone. Every stamp is on the host's clock and the frames' clock runs true.
struct StreamFault {
  std::string name;
  std::function<void(int64_t number, _Qm_Imu_data_&)> alter;  // Number since the drive began.
  bool refused;     // The sample is one the library must not store.
  bool turn_exact;  // The stamps still tell how long each sample lasted.
};

constexpr int kSamplesPerFrame = 4;  // 25 frames a second.
constexpr int64_t kFaultAt = 100;    // The first sample of a frame.
constexpr int64_t kHourMs = 3'600'000;

void AtFault(int64_t number, const std::function<void()>& action) {
  if (number == kFaultAt) action();
}

std::vector<StreamFault> StreamFaults() {
  std::vector<StreamFault> faults = {
      {"a sane stream", [](int64_t, _Qm_Imu_data_&) {}, false, true},
      {"one stamp 1 h ahead",
       [](int64_t n, _Qm_Imu_data_& s) { AtFault(n, [&s] { s.nTimeStamp += kHourMs; }); }, false,
       true},
      {"one stamp 1 h ahead, the newest at a frame",
       [](int64_t n, _Qm_Imu_data_& s) {
         if (n == kFaultAt + kSamplesPerFrame - 1) s.nTimeStamp += kHourMs;
       },
       false, true},
      {"one stamp at INT64_MAX / 2",
       [](int64_t n, _Qm_Imu_data_& s) {
         AtFault(n, [&s] { s.nTimeStamp = std::numeric_limits<int64_t>::max() / 2; });
       },
       false, true},
      {"one stamp at INT64_MIN",
       [](int64_t n, _Qm_Imu_data_& s) {
         AtFault(n, [&s] { s.nTimeStamp = std::numeric_limits<int64_t>::min(); });
       },
       false, true},
      {"one stamp 1 s back",
       [](int64_t n, _Qm_Imu_data_& s) { AtFault(n, [&s] { s.nTimeStamp -= 1000; }); }, false,
       true},
      {"the clock set back 1 h",
       [](int64_t n, _Qm_Imu_data_& s) {
         if (n >= kFaultAt) s.nTimeStamp -= kHourMs;
       },
       false, true},
      {"the clock set 1 h ahead",
       [](int64_t n, _Qm_Imu_data_& s) {
         if (n >= kFaultAt) s.nTimeStamp += kHourMs;
       },
       false, true},
      {"fifty stamps standing still",
       [](int64_t n, _Qm_Imu_data_& s) {
         if (n >= kFaultAt && n < kFaultAt + 50) s.nTimeStamp -= 10 * (n - kFaultAt);
       },
       false, true},
      {"every stamp 0", [](int64_t, _Qm_Imu_data_& s) { s.nTimeStamp = 0; }, false, false},
  };
  using Field = float& (*)(_Qm_Imu_data_&);
  const std::pair<const char*, Field> fields[] = {
      {"acceleration x", [](_Qm_Imu_data_& s) -> float& { return s.fAcc[0]; }},
      {"acceleration y", [](_Qm_Imu_data_& s) -> float& { return s.fAcc[1]; }},
      {"acceleration z", [](_Qm_Imu_data_& s) -> float& { return s.fAcc[2]; }},
      {"rate x", [](_Qm_Imu_data_& s) -> float& { return s.fGyro[0]; }},
      {"rate y", [](_Qm_Imu_data_& s) -> float& { return s.fGyro[1]; }},
      {"rate z", [](_Qm_Imu_data_& s) -> float& { return s.fGyro[2]; }},
      {"speed", [](_Qm_Imu_data_& s) -> float& { return s.fSpeed; }},
  };
  const std::pair<const char*, float> values[] = {
      {"NaN", std::numeric_limits<float>::quiet_NaN()},
      {"+inf", std::numeric_limits<float>::infinity()},
      {"-inf", -std::numeric_limits<float>::infinity()},
      {"1e30", 1e30f},
  };
  for (const auto& [field_name, field] : fields) {
    for (const auto& [value_name, value] : values) {
      faults.push_back({std::string("one ") + value_name + " in the " + field_name,
                        [field = field, value = value](int64_t n, _Qm_Imu_data_& s) {
                          AtFault(n, [&] { field(s) = value; });
                        },
                        true, true});
    }
  }
  return faults;
}

TEST_F(Imu, KeepsTrackOfTheMotionWhateverOneStampOrSampleOfTheHostIs) {
  constexpr float kPitch = 0.05f;
  constexpr int kFrames = 100;  // Four seconds of driving, three after the fault.
  constexpr float kYawRate = 0.05f;
  for (const StreamFault& fault : StreamFaults()) {
    SCOPED_TRACE(fault.name);
    QmInitialImuData();
    time_ms_ = 1'000'000;
    force_ = {0, -9.81f * std::cos(kPitch), -9.81f * std::sin(kPitch)};
    rate_ = {};
    noise_ = 0.002f;
    speed_mps_ = 0;
    int64_t number = -301;  // The drive begins after the start-up's samples.
    alter_ = [&](_Qm_Imu_data_& sample) {
      if (number >= 0) fault.alter(number, sample);
      ++number;
    };
    Frame(301);
    ASSERT_EQ(QmGetInitalSuccessFlag(), 1);

    force_[2] += 1;  // Accelerating at 1 m/s^2.
    int idle_frames = 0;
    float worst_speed_error = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      for (int i = 0; i < kSamplesPerFrame; ++i, speed_mps_ += 0.01f) Feed(1);
      idle_frames += Frame(0) == 1 ? 0 : 1;
      const float last_speed_mps = speed_mps_ - 0.01f;  // That of the newest sample.
      const float error = std::abs(QmGetGlobalState()[0] - last_speed_mps);
      worst_speed_error = std::isnan(error) ? INFINITY : std::max(worst_speed_error, error);
    }
    EXPECT_EQ(idle_frames, 0);
    EXPECT_LT(worst_speed_error, 0.2);
    EXPECT_EQ(QmGetImuBufferCounters(), number + 301 - (fault.refused ? 1 : 0));

    const float* state = QmGetGlobalState();
    EXPECT_TRUE(std::all_of(state, state + 11, [](float x) { return std::isfinite(x); }));
    EXPECT_NEAR(state[0], speed_mps_, 0.1);
    EXPECT_NEAR(state[1], 1, 0.05);
    EXPECT_NEAR(std::hypot(state[8], state[9], state[10]), 9.81, 0.01);
    EXPECT_NEAR(QmGetRotationR0Ptr()[7], std::sin(kPitch), 0.005);

    // The turn over each frame's 40 ms, once the rate has been steady for a frame (each sample
    // counts until the next); where the stamps tell nothing, no more than over 50 ms.
    rate_[1] = kYawRate;
    Frame(kSamplesPerFrame);
    for (int frame = 0; frame < 3; ++frame) {
      Frame(kSamplesPerFrame);
      if (fault.turn_exact) {
        EXPECT_NEAR(TurnAboutY(), kYawRate * 0.04, 1e-4) << frame;
      } else {
        EXPECT_GE(TurnAboutY(), 0) << frame;
        EXPECT_LE(TurnAboutY(), kYawRate * 0.05 + 1e-4) << frame;
      }
    }
  }
}

TEST_F(Imu, RestartsAFilterWhoseNumbersAreNoLongerFinite) {
  noise_ = 0.002f;
  Frame(301);
  const auto all_finite = [] {
    const float* state = QmGetGlobalState();
    return std::all_of(state, state + 11, [](float x) { return std::isfinite(x); });
  };
  const float absurd[9] = {1e20f, 0, 0, 0, 1e20f, 0, 0, 0, 1e20f};  // Finite, so it is taken.
  QmSetRciParas(absurd);
  for (int frame = 0; frame < 10; ++frame) {
    Frame(4);
    ASSERT_TRUE(all_finite()) << frame;
  }

  const float aligned[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  QmSetRciParas(aligned);
  speed_mps_ = 2;
  for (int frame = 0; frame < 50; ++frame) Frame(4);
  const float* state = QmGetGlobalState();
  EXPECT_NEAR(state[0], 2, 0.1);
  EXPECT_NEAR(state[1], 0, 0.05);
  EXPECT_NEAR(std::hypot(state[8], state[9], state[10]), 9.81, 0.01);
  EXPECT_NEAR(QmGetRotationR0Ptr()[7], 0, 0.005);
}

// One sample of the host far beyond the motion, each with a value that the library takes in: rates
// that no vehicle turns at, one that a vehicle might have but does not, accelerations and speeds
// that it does not have.
struct Spike {
  std::string name;
  std::function<void(_Qm_Imu_data_&)> alter;
  bool turn_told;      // Whether the turn over the spike's frame interval is still exact.
  bool moves = false;  // A speed of a vehicle that moves, which ends a standstill.
};

std::vector<Spike> Spikes() {
  return {
      {"no spike", [](_Qm_Imu_data_&) {}, true},
      {"9,999 degrees/s about x", [](_Qm_Imu_data_& s) { s.fGyro[0] = 300; }, true},
      {"-9,999 degrees/s about y", [](_Qm_Imu_data_& s) { s.fGyro[1] = -9999; }, true},
      {"9,999 degrees/s about z", [](_Qm_Imu_data_& s) { s.fGyro[2] = 9999; }, true},
      {"500 degrees/s about x", [](_Qm_Imu_data_& s) { s.fGyro[0] = 300; }, true},
      {"-500 degrees/s about z", [](_Qm_Imu_data_& s) { s.fGyro[2] = -500; }, true},
      {"200 degrees/s about y", [](_Qm_Imu_data_& s) { s.fGyro[1] = 200; }, false},
      {"1,000,000 mm/s^2 along z", [](_Qm_Imu_data_& s) { s.fAcc[2] = 1e6f; }, true},
      {"-1,000,000 mm/s^2 along y", [](_Qm_Imu_data_& s) { s.fAcc[1] = -1e6f; }, true},
      {"a jolt of 30 m/s^2 along y", [](_Qm_Imu_data_& s) { s.fAcc[1] += 30'000; }, true},
      {"500 km/h", [](_Qm_Imu_data_& s) { s.fSpeed = 500; }, true, true},
      {"-500 km/h", [](_Qm_Imu_data_& s) { s.fSpeed = -500; }, true},
  };
}

// A straight, level drive at 6 m/s with the camera pitched down: the truth that the state is held
// to from a second after the spike on, as the sane stream is throughout.
TEST_F(Imu, IsBackWithinTheSaneStreamsErrorASecondAfterASpike) {
  constexpr float kPitch = 0.05f;
  constexpr int kFramesAfter = 250;  // 10 s
  for (const Spike& spike : Spikes()) {
    SCOPED_TRACE(spike.name);
    QmInitialImuData();
    time_ms_ = 1'000'000;
    force_ = {0, -9.81f * std::cos(kPitch), -9.81f * std::sin(kPitch)};
    noise_ = 0.002f;
    speed_mps_ = 0;
    bool spiked = false;
    alter_ = [&](_Qm_Imu_data_& sample) {
      if (spiked) return;
      spike.alter(sample);
      spiked = true;
    };
    const auto drive = [&](float acceleration, int frames) {
      force_[2] = -9.81f * std::sin(kPitch) + acceleration;
      for (int frame = 0; frame < frames; ++frame) {
        for (int i = 0; i < kSamplesPerFrame; ++i, speed_mps_ += acceleration * 0.01f) Feed(1);
        Frame(0);
      }
    };
    spiked = true;
    Frame(301);
    ASSERT_EQ(QmGetInitalSuccessFlag(), 1);
    drive(1, 150);
    drive(0, 250);
    ASSERT_NEAR(speed_mps_, 6, 1e-3);
    spiked = false;

    drive(0, 1);
    if (spike.turn_told) {
      EXPECT_NEAR(std::hypot(TurnAboutY(), TurnAboutZ()), 0, 1e-4) << "over the spike's frame";
    }
    drive(0, 24);
    float worst_speed = 0, worst_acceleration = 0, worst_gravity = 0, worst_tilt = 0,
          worst_gyro_bias = 0, worst_turn = 0;
    for (int frame = 0; frame < kFramesAfter; ++frame) {
      drive(0, 1);
      const float* state = QmGetGlobalState();
      const auto worst = [](float& so_far, float error) {
        so_far = std::isnan(error) ? INFINITY : std::max(so_far, std::abs(error));
      };
      worst(worst_speed, state[0] - speed_mps_);
      worst(worst_acceleration, state[1]);
      worst(worst_gravity, std::hypot(state[8], state[9], state[10]) - 9.81f);
      worst(worst_tilt, QmGetRotationR0Ptr()[7] - std::sin(kPitch));
      worst(worst_gyro_bias, std::hypot(state[5], state[6], state[7]));
      worst(worst_turn, std::hypot(TurnAboutY(), TurnAboutZ()));
    }
    EXPECT_LT(worst_speed, 0.05);
    EXPECT_LT(worst_acceleration, 0.02);
    EXPECT_LT(worst_gravity, 0.005);
    EXPECT_LT(worst_tilt, 0.003);
    EXPECT_LT(worst_gyro_bias, 0.001);
    EXPECT_LT(worst_turn, 1e-4);
  }
}

// Two seconds that the filter does not expect of a vehicle at 20 m/s: a true hard stop, which it
// must follow, and a gyroscope that goes on failing, which must leave no trace. The truth is the
// simulated drive: level, the camera pitched down, no bias.
TEST_F(Imu, FollowsAHardStopAndForgetsALastingFault) {
  constexpr float kPitch = 0.05f;
  struct Episode {
    const char* name;
    float acceleration;  // m/s^2, for the two seconds
    float faulty_rate;   // degrees/s about x for the two seconds, 0 for none
  };
  for (const Episode& episode :
       {Episode{"braking at 8 m/s^2", -8, 0}, Episode{"a gyroscope stuck at 100 degrees/s", 0, 100},
        Episode{"a gyroscope stuck at 300 degrees/s", 0, 300}}) {
    SCOPED_TRACE(episode.name);
    QmInitialImuData();
    time_ms_ = 1'000'000;
    force_ = {0, -9.81f * std::cos(kPitch), -9.81f * std::sin(kPitch)};
    noise_ = 0.002f;
    speed_mps_ = 0;
    bool faulty = false;
    alter_ = [&](_Qm_Imu_data_& sample) {
      if (faulty) sample.fGyro[0] = episode.faulty_rate;
    };
    float worst_speed = 0, worst_acceleration = 0, worst_tilt = 0, worst_gyro_bias = 0;
    const auto drive = [&](float acceleration, int frames, bool judged) {
      force_[2] = -9.81f * std::sin(kPitch) + acceleration;
      for (int frame = 0; frame < frames; ++frame) {
        for (int i = 0; i < kSamplesPerFrame; ++i, speed_mps_ += acceleration * 0.01f) Feed(1);
        Frame(0);
        if (!judged) continue;
        const float* state = QmGetGlobalState();
        const auto worst = [](float& so_far, float error) {
          so_far = std::isnan(error) ? INFINITY : std::max(so_far, std::abs(error));
        };
        worst(worst_speed, state[0] - speed_mps_);
        worst(worst_acceleration, state[1] - acceleration);
        worst(worst_tilt, QmGetRotationR0Ptr()[7] - std::sin(kPitch));
        worst(worst_gyro_bias, std::hypot(state[5], state[6], state[7]));
      }
    };
    Frame(301);
    ASSERT_EQ(QmGetInitalSuccessFlag(), 1);
    drive(1, 500, false);
    drive(0, 25, false);
    ASSERT_NEAR(speed_mps_, 20, 1e-2);

    faulty = episode.faulty_rate != 0;
    drive(episode.acceleration, 25, false);  // The first second.
    drive(episode.acceleration, 25, episode.faulty_rate == 0);
    faulty = false;
    drive(0, 25, false);
    drive(0, 250, true);
    EXPECT_LT(worst_speed, 0.2);
    EXPECT_LT(worst_acceleration, 0.05);
    EXPECT_LT(worst_tilt, 0.003);
    EXPECT_LT(worst_gyro_bias, 0.001);
  }
}

// The biases are measured on what a standing vehicle's sensor reads, not on its faults: here two
// spikes in the window of 300 samples.
TEST_F(Imu, MeasuresTheBiasesAtStandstillWithoutItsSpikes) {
  for (const Spike& spike : Spikes()) {
    SCOPED_TRACE(spike.name);
    QmInitialImuData();
    rate_ = {0.002f, 0, 0};
    noise_ = 0.002f;
    bool spiked = true;
    alter_ = [&](_Qm_Imu_data_& sample) {
      if (spiked) return;
      spike.alter(sample);
      spiked = true;
    };
    Feed(100);
    spiked = false;
    Feed(100);
    spiked = false;
    Feed(101);
    EXPECT_EQ(TryInitalStatusBiasSingleDataTracking(), 0);
    if (spike.moves) {
      ASSERT_EQ(QmGetInitalSuccessFlag(), 0);
      Feed(200);
      TryInitalStatusBiasSingleDataTracking();
    }
    ASSERT_EQ(QmGetInitalSuccessFlag(), 1);
    const float* state = QmGetGlobalState();
    EXPECT_NEAR(state[5], 0.002, 2e-5);
    EXPECT_NEAR(std::hypot(state[6], state[7]), 0, 2e-5);
    EXPECT_NEAR(std::hypot(state[2], state[3], state[4]), 0, 1e-3);  // The accelerometer's bias.
    EXPECT_NEAR(state[9], -9.81, 1e-3);

    // The older, gyroscope-only estimate: the bias is taken off the rate it measured on.
    Feed(200);
    TryInitalStatusBiasSingleData();
    Feed(kSamplesPerFrame);
    QmGetRotationIntegrationSingleData(time_ms_ - 40, time_ms_);
    EXPECT_NEAR(std::atan2(QmGetRotationData()[7], QmGetRotationData()[8]), 0, 1e-5);
  }
}

}  // namespace
}  // namespace qm::lane
