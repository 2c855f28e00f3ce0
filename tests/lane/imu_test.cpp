#include "adas/imu.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <thread>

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

  int64_t time_ms_ = 1'000'000;
  std::array<float, 3> force_ = {0, -9.81f, 0};
  std::array<float, 3> rate_ = {};
  float noise_ = 0;
  float speed_mps_ = 0;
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

}  // namespace
}  // namespace qm::lane
