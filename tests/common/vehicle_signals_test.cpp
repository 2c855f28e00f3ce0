/*
 * Checks how reported speeds are limited, held for a while when missing, and kept in a record of
 * vehicle signals. Threads that call `UseOwnVehicleRecord` work on a record of their own, others
 * on a common one. Tests that need a private record therefore start a thread, whose state ends
 * with it.
 */
#include "src/common/vehicle_signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <future>
#include <limits>
#include <thread>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(HostSpeed, ClampsFiniteSpeedsToTheVehiclesRange) {
  struct Case {
    float reported, taken;
  };
  for (const Case c :
       {Case{0, 0}, {36, 36}, {254, 254}, {254.5f, 254}, {-0.5f, 0}, {-FLT_MAX, 0}}) {
    qm::HostSpeed speed;
    EXPECT_EQ(speed.Take(c.reported), c.taken) << c.reported;
  }
}

TEST(HostSpeed, PassesAValueThatIsNoNumberOnAsNoSpeedForTheModelToHold) {
  // 255 and beyond is a bus's "no value".
  for (const float odd : {kNaN, kInf, -kInf, 255.f, 255.5f, FLT_MAX}) {
    EXPECT_TRUE(std::isnan(qm::HostSpeed{}.Take(odd))) << odd;
  }
  // On a thread of its own, the held speed starts out empty and leaves the common record alone.
  std::thread worker([] {
    qm::UseOwnVehicleRecord();
    EXPECT_EQ(qm::TakeFrameSpeed(kNaN, 1000), 0) << "before any speed";
    EXPECT_EQ(qm::TakeFrameSpeed(50, 1000), 50);
    // The speed of 50 was taken at 1000, so it holds up to and including 2000, a millisecond less
    // than the next call.
    EXPECT_EQ(qm::TakeFrameSpeed(kNaN, 2000), 50) << "a second of the channel's time";
    EXPECT_EQ(qm::TakeFrameSpeed(kNaN, 2001), 0);
  });
  worker.join();
}

// Two cameras' workers publish their own speeds; neither sees the other's, nor a thread that is no
// worker.
TEST(CanRecord, IsAWorkersOwn) {
  qm::_QM_CAN_INFO_512 can{};
  can.fVelocity = 20;
  ASSERT_EQ(qm::QmSetCanInfo(&can), 0);
  std::promise<void> both_set;
  std::shared_future<void> set = both_set.get_future().share();
  std::atomic<int> ready{0};
  const auto worker = [&](float kmh) {
    qm::UseOwnVehicleRecord();
    qm::_QM_CAN_INFO_512 own{};
    own.fVelocity = kmh;
    qm::QmSetCanInfo(&own);
    // The second worker to publish releases both, so neither reads before both speeds are set;
    // with a shared record, one of them would then see the other's value.
    if (++ready == 2) both_set.set_value();
    set.wait();
    qm::_QM_CAN_INFO_512 read{};
    qm::QmGetCanInfo(&read);
    EXPECT_EQ(read.fVelocity, kmh);
  };
  std::thread forward(worker, 80.f), belt(worker, 0.f);
  forward.join();
  belt.join();
  qm::_QM_CAN_INFO_512 read{};
  ASSERT_EQ(qm::QmGetCanInfo(&read), 0);
  // This thread never asked for a record of its own, so its 20 must have survived both workers.
  EXPECT_EQ(read.fVelocity, 20);
}

TEST(CanRecord, KeepsItsSpeedInTheRange) {
  qm::_QM_CAN_INFO_512 can{};
  can.fVelocity = 60;
  ASSERT_EQ(qm::QmSetCanInfo(&can), 0);
  for (const float odd : {kNaN, kInf, -kInf}) {
    can.fVelocity = odd;
    can.nTurnLeft = 1;
    ASSERT_EQ(qm::QmSetCanInfo(&can), 0);
    qm::_QM_CAN_INFO_512 read{};
    ASSERT_EQ(qm::QmGetCanInfo(&read), 0);
    // A speed that is not finite leaves the last one, 60, in place, whereas the finite 1e30 below
    // is cut to the limit.
    EXPECT_EQ(read.fVelocity, 60) << odd;
    EXPECT_EQ(read.nTurnLeft, 1) << "the rest of the record is taken";
  }
  can.fVelocity = 1e30f;
  ASSERT_EQ(qm::QmSetCanInfo(&can), 0);
  qm::_QM_CAN_INFO_512 read{};
  ASSERT_EQ(qm::QmGetCanInfo(&read), 0);
  EXPECT_EQ(read.fVelocity, qm::kFastestKmh);
}

}  // namespace
