#include "src/common/vehicle_signals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(HostSpeed, ClampsFiniteSpeedsToTheVehiclesRange) {
  struct Case {
    float reported, taken;
  };
  for (const Case c : {Case{0, 0},
                       {36, 36},
                       {255, 255},
                       {255.5f, 255},
                       {FLT_MAX, 255},
                       {-0.5f, 0},
                       {-FLT_MAX, 0}}) {
    qm::HostSpeed speed;
    EXPECT_EQ(speed.Take(c.reported), c.taken) << c.reported;
  }
}

// At 25 frames a second the last speed stands for one second of odd values, then none is known.
TEST(HostSpeed, HoldsTheLastSpeedForASecondOfValuesThatAreNoNumbers) {
  qm::HostSpeed speed;
  EXPECT_EQ(speed.Take(kNaN), 0) << "before any speed";
  ASSERT_EQ(speed.Take(50), 50);
  for (int frame = 1; frame <= 25; ++frame) {
    EXPECT_EQ(speed.Take(frame % 2 == 0 ? kNaN : -kInf), 50) << frame;
  }
  EXPECT_EQ(speed.Take(kInf), 0);
  EXPECT_EQ(speed.Take(kNaN), 0);
  EXPECT_EQ(speed.Take(40), 40);
  EXPECT_EQ(speed.Take(kNaN), 40) << "a finite speed starts the hold again";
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
    EXPECT_EQ(read.fVelocity, 60) << odd;
    EXPECT_EQ(read.nTurnLeft, 1) << "the rest of the record is taken";
  }
  can.fVelocity = 1e30f;
  ASSERT_EQ(qm::QmSetCanInfo(&can), 0);
  qm::_QM_CAN_INFO_512 read{};
  ASSERT_EQ(qm::QmGetCanInfo(&read), 0);
  EXPECT_EQ(read.fVelocity, 255);
}

}  // namespace
