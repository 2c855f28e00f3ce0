// What the entries of "adas/imu.h" answer to arguments that they must refuse or cannot make sense
// of, and that the buffers they hand out hold the bytes that the header gives.

#include "adas/imu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/entries/refusal.h"

namespace {

using entries::ExpectRefusals;
using entries::Refusal;

constexpr int64_t kEarliest = std::numeric_limits<int64_t>::min();
constexpr int64_t kLatest = std::numeric_limits<int64_t>::max();

// Four seconds at standstill, level, at 100 samples a second: enough for the start-up estimate.
void StandStill() {
  // The time stamps run from 1,000 to 4,990 in steps of 10. Value initialisation leaves the rates,
  // the speed and the other two accelerations at zero, which is what makes the vehicle stand
  // still.
  for (int i = 0; i < 400; ++i) {
    _Qm_Imu_data_ sample{};
    sample.nTimeStamp = 1'000 + 10 * i;
    sample.fAcc[2] = 9'810;
    QmSetImuDataInfo(0, &sample);
  }
  // Has to follow the loop, since the estimate works on the samples that are stored by then. Rows
  // that ask about the time after the start-up go through this helper first.
  TryInitalStatusBiasSingleDataTracking();
}

// Reads `bytes` from `data`, so that a sanitizer sees a buffer shorter than the header says.
int64_t ReadAll(const void* data, size_t bytes) {
  // A missing buffer answers -1, which differs from the 0 that the rows expect, and never reaches
  // memcpy, where a null source would be undefined.
  if (data == nullptr) return -1;
  // The copy has exactly the size asked for, so an access out of bounds can only lie on the side
  // of the source. Without a sanitizer the row shows little more than that the pointer is not
  // null.
  std::vector<uint8_t> copy(bytes);
  std::memcpy(copy.data(), data, bytes);
  return 0;
}

// Several rows read the sample counter and expect an absolute number: 2 in the row that stores
// both samples, 0 in the one after it. They hold only if no row sees what an earlier one stored,
// so a new row must do its own set-up.
TEST(ImuEntries, RefuseNullPointersAndTakeAnyTime) {
  ExpectRefusals({
      {"QmSetRciParas(NULL)",
       [] {
         QmSetRciParas(nullptr);
         return int64_t{0};
       },
       0},
      {"QmSetImuDataInfo(0, NULL) stores nothing",
       [] {
         QmSetImuDataInfo(0, nullptr);
         return int64_t{QmGetImuBufferCounters()};
       },
       0},
      {"QmSetImuDataInfo(0, a sample with a NaN rate) stores nothing",
       [] {
         _Qm_Imu_data_ sample{};
         sample.fGyro[1] = std::numeric_limits<float>::quiet_NaN();
         QmSetImuDataInfo(0, &sample);
         return int64_t{QmGetImuBufferCounters()};
       },
       0},
      {"QmSetImuDataInfo(0, a sample of 1e30 km/h) stores nothing",
       [] {
         _Qm_Imu_data_ sample{};
         sample.fSpeed = 1e30f;
         QmSetImuDataInfo(0, &sample);
         return int64_t{QmGetImuBufferCounters()};
       },
       0},
      {"QmSetImuDataInfo(0, samples at the ends of a vehicle's sensor) stores each",
       [] {
         // The limits themselves still belong to the accepted range. One sample has the seven
         // values at their upper ends, the other at their lower ends, and the counter must reach
         // 2. Both carry the time stamp 0, which does not keep the second from being counted.
         for (const float sign : {1.0f, -1.0f}) {
           _Qm_Imu_data_ sample{};
           for (int axis = 0; axis < 3; ++axis) {
             sample.fAcc[axis] = sign * 1e6f;
             sample.fGyro[axis] = sign * 1e4f;
           }
           sample.fSpeed = sign * 500;
           QmSetImuDataInfo(0, &sample);
         }
         return int64_t{QmGetImuBufferCounters()};
       },
       2},
      {"QmSetImuDataInfo(0, samples each with one value just beyond them) stores nothing",
       [] {
         // One sample for each of the seven values: 0 to 2 pick an acceleration, 3 to 5 a rate, 6
         // the speed. The rest of the sample stays zero, so a limit that is not checked for a
         // single axis lets its sample in and the counter leaves 0.
         for (int field = 0; field < 7; ++field) {
           _Qm_Imu_data_ sample{};
           if (field < 3) sample.fAcc[field] = -1.001e6f;
           if (field >= 3 && field < 6) sample.fGyro[field - 3] = 1.001e4f;
           if (field == 6) sample.fSpeed = -501;
           QmSetImuDataInfo(0, &sample);
         }
         return int64_t{QmGetImuBufferCounters()};
       },
       0},
      {"QmSetRciParas(a rotation with an infinite entry) keeps the rotation",
       [] {
         float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
         QmSetRciParas(rotation);
         // The first call gave a valid identity, which must survive the second. Had the infinite
         // middle entry been taken over, it could spread into the tilt computed after the
         // start-up, and the check for finite values would answer 0 in place of 1.
         rotation[4] = std::numeric_limits<float>::infinity();
         QmSetRciParas(rotation);
         StandStill();
         QmGetRotationR0();
         const float* tilt = QmGetRotationR0Ptr();
         return int64_t{std::all_of(tilt, tilt + 9, [](float x) { return std::isfinite(x); })};
       },
       1},
      {"QmGetIndexFromImuDataBufferSingleData(INT64_MIN) without samples",
       [] { return int64_t{QmGetIndexFromImuDataBufferSingleData(kEarliest)}; }, -1},
      {"QmGetRotationIntegrationSingleData(INT64_MIN, INT64_MAX) after the start-up",
       [] {
         StandStill();
         // The distance between the two ends does not fit into 64 signed bits, and the second call
         // turns the interval round. The results are not looked at; the row asks whether the
         // start-up still counts as successful afterwards.
         QmGetRotationIntegrationSingleData(kEarliest, kLatest);
         QmGetRotationIntegrationSingleData(kLatest, kEarliest);
         return int64_t{QmGetInitalSuccessFlag()};
       },
       1},
      {"QmGetRotationIntegrationSingleDataTracking(0, INT64_MAX) after the start-up",
       [] {
         StandStill();
         return int64_t{QmGetRotationIntegrationSingleDataTracking(0, kLatest)};
       },
       1},
      {"QmGetIndexFromImuDataBufferSingleData(INT64_MIN) after the start-up",
       [] {
         StandStill();
         const int index = QmGetIndexFromImuDataBufferSingleData(kEarliest);
         // Relates the index to the running count of samples: not before the latest 600 and not
         // beyond the newest. After 400 samples the accepted range is -200 to 399.
         return int64_t{index >= QmGetImuBufferCounters() - 600 &&
                        index < QmGetImuBufferCounters()};
       },
       1},
  });
}

TEST(ImuEntries, HandOutBuffersOfTheSizesInTheHeader) {
  ExpectRefusals({
      {"QmGetRotationData(): 36 bytes", [] { return ReadAll(QmGetRotationData(), 36); }, 0},
      {"QmGetRotationR0Ptr(): 36 bytes", [] { return ReadAll(QmGetRotationR0Ptr(), 36); }, 0},
      {"QmGetGlobalState(): 44 bytes", [] { return ReadAll(QmGetGlobalState(), 44); }, 0},
      {"QmGetImuBufferPtr(): 38,400 bytes", [] { return ReadAll(QmGetImuBufferPtr(), 38'400); }, 0},
      {"QmGetGyroDataBufferPtr(): 7,200 bytes",
       [] { return ReadAll(QmGetGyroDataBufferPtr(), 7'200); }, 0},
  });
}

}  // namespace
