// The process-wide inertial state and the entries through which the host reaches it.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <type_traits>

#include "adas/imu.h"
#include "src/common/no_throw.h"
#include "src/lane/imu/imu_filter.h"
#include "src/lane/imu/imu_motion.h"
#include "src/lane/imu/imu_rotation.h"
#include "src/lane/imu/imu_samples.h"

namespace qm::lane {
namespace {

// The flags and the frame time are atomics outside the lock, so they can be read and set without
// waiting for work on the state.
struct SharedImu {
  std::atomic<int> g_nImuConfigFlag{0};
  std::atomic<int> g_nLKASYSConfigFlag{0};
  std::atomic<int64_t> frame_time_ms{0};
  std::mutex mutex;  // The sensor's thread writes `state` while the frames' thread reads it.
  ImuState state;
};

SharedImu g_imu;

// Runs `action` on the state under the lock. Should the lock or the action throw, a result of
// zero (identity motion) stands in, so that nothing leaves for the host.
template <typename Action>
auto WithImu(Action action) noexcept {
  using Result = decltype(action(g_imu.state));
  // The lock is held for the whole action, so an action must not call another entry that takes it:
  // the mutex is not recursive.
  const auto locked = [&action] {
    const std::lock_guard lock(g_imu.mutex);
    return action(g_imu.state);
  };
  if constexpr (std::is_void_v<Result>) {
    NoThrow("imu state", [&locked] {
      locked();
      return 0;
    });
  } else {
    Result result{};
    NoThrow("imu state", [&] {
      result = locked();
      return 0;
    });
    return result;
  }
}

// Drops the samples, the frame timing and the start-up success, so that the standstill estimate
// has to be made again. The filter's state and covariance, the rotations and the mounting stay as
// they are.
void ForgetStartUp(ImuState& imu) {
  imu.g_ImuDataBuffer.clear();
  imu.g_Gyro = {};
  imu.filter.g_nVehicleLastUpdateTime = 0;
  imu.filter.last_sample = -1;
  imu.g_nLastFrameTime = 0;
  imu.frame_shift_ms = 0;
  imu.samples_at_last_frame = 0;
  imu.g_InitalSuccessFlag = false;
}

int64_t FrameTimeMs() { return g_imu.frame_time_ms; }

// The low 32 bits of a count or a sample number, which is what the host is given.
int LowWord(int64_t number) {
  // The cut goes through unsigned types, which keep the low bits: 4294967301 becomes 5, and -1
  // stays -1.
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(number)));
}

}  // namespace

void SetImuFrameTime(int64_t time_ms) { g_imu.frame_time_ms = ClampedTimeMs(time_ms); }

// Both matrices are read under one lock, so they belong to the same state of the integration and
// the filter.
ImuMotion LatestImuMotion() {
  return WithImu([](ImuState& imu) {
    return ImuMotion{imu.g_RotationBuffer, imu.g_RotationBufferR0};
  });
}

}  // namespace qm::lane

using qm::lane::ClampedTimeMs;
using qm::lane::g_imu;
using qm::lane::ImuState;
using qm::lane::LowWord;
using qm::lane::WithImu;

int QmSetImuFlag(int flag) { return g_imu.g_nImuConfigFlag = flag; }
int QmGetImuFlag() { return g_imu.g_nImuConfigFlag; }
int QmSetLKASYSFlag(int flag) { return g_imu.g_nLKASYSConfigFlag = flag; }
int QmGetLKASYSFlag() { return g_imu.g_nLKASYSConfigFlag; }

void QmSetRciParas(const float* rotation) {
  // A null pointer or an entry that is not finite leaves the previous rotation in force. Otherwise
  // nine values are read.
  if (rotation == nullptr ||
      !std::all_of(rotation, rotation + 9, [](float entry) { return std::isfinite(entry); })) {
    return;
  }
  WithImu([=](ImuState& imu) { imu.g_fRci = cv::Matx33f(rotation); });
}

// Goes further than QmUnInitialImuData: the gyro and change data are dropped too, and the filter
// returns to its defaults. The mounting rotation survives both.
void QmInitialImuData() {
  WithImu([](ImuState& imu) {
    qm::lane::ForgetStartUp(imu);
    imu.g_GyroDataBuffer.clear();
    imu.g_ImuChangeBuffer.clear();
    imu.g_ImuChangeFlag = false;
    imu.filter = {};
  });
}

void QmUnInitialImuData() { WithImu(qm::lane::ForgetStartUp); }

void QmSetImuDataInfo(int /*unused*/, const _Qm_Imu_data_* sample) {
  if (sample == nullptr || !qm::lane::IsPlausibleSample(*sample)) return;
  _Qm_Imu_data_ held = *sample;
  // The stamp is clamped on a copy, as the host's sample is const, and before storing, so that
  // later time arithmetic meets only clamped stamps.
  held.nTimeStamp = ClampedTimeMs(held.nTimeStamp);
  WithImu([&](ImuState& imu) { StoreSample(held, imu.g_ImuDataBuffer); });
}

// Handles one frame: the host's time is put on the samples' clock, start-up is tried if still due,
// and the rotation is integrated since the last frame. If start-up succeeds, integration begins in
// the same call. Returns 1 when the filter advanced, otherwise 0.
int QmProcessImuData() {
  return WithImu([host_frame_ms = qm::lane::FrameTimeMs()](ImuState& imu) {
    const int64_t frame_ms = FrameOnSampleClock(host_frame_ms, imu);
    if (!imu.g_InitalSuccessFlag) EstimateAtStandstill(imu);
    if (imu.g_InitalSuccessFlag) IntegrateRotation(imu.g_nLastFrameTime, frame_ms, frame_ms, imu);
    // Stored after the integration, which starts from the previous frame's time.
    imu.g_nLastFrameTime = frame_ms;
    return AdvanceFilter(frame_ms, imu);
  });
}

int QmGetInitalSuccessFlag() {
  return WithImu([](ImuState& imu) { return imu.g_InitalSuccessFlag; });
}

int QmGetImuChangeFlag() {
  return WithImu([](ImuState& imu) { return imu.g_ImuChangeFlag; });
}

const float* QmGetRotationData() { return g_imu.state.g_RotationBuffer.val; }
const float* QmGetRotationR0Ptr() { return g_imu.state.g_RotationBufferR0.val; }
const float* QmGetGlobalState() { return g_imu.state.filter.g_state.val; }
const _Qm_Imu_data_* QmGetImuBufferPtr() { return g_imu.state.g_ImuDataBuffer.data(); }
const float* QmGetGyroDataBufferPtr() { return g_imu.state.g_GyroDataBuffer.data()->val; }

int QmGetImuBufferCounters() {
  return WithImu([](ImuState& imu) { return LowWord(imu.g_ImuDataBuffer.count()); });
}

int QmGetGyroDataCounters() {
  return WithImu([](ImuState& imu) { return LowWord(imu.g_GyroDataBuffer.count()); });
}

// Returns 1 only if start-up had succeeded before the call. A call that completes it still returns
// 0, and the next one reports the success.
int TryInitalStatusBiasSingleDataTracking() {
  return WithImu([](ImuState& imu) {
    if (imu.g_InitalSuccessFlag) return 1;
    EstimateAtStandstill(imu);
    return 0;
  });
}

int TryInitalStatusBiasSingleData() {
  WithImu(qm::lane::EstimateGyroBias);
  return 0;
}

// The frame time gets the held shift to the samples' clock and is clamped again after the sum. The
// two given times are clamped but not shifted.
void QmGetRotationIntegrationSingleData(int64_t t0, int64_t t1) {
  WithImu([from_ms = ClampedTimeMs(t0), last_ms = ClampedTimeMs(t1)](ImuState& imu) {
    const int64_t frame_ms = ClampedTimeMs(qm::lane::FrameTimeMs() + imu.frame_shift_ms);
    IntegrateRotation(from_ms, last_ms, frame_ms, imu);
  });
}

// The start time is ignored because the filter resumes after the last sample it used.
int QmGetRotationIntegrationSingleDataTracking(int64_t /*t0*/, int64_t t1) {
  return WithImu([to_ms = ClampedTimeMs(t1)](ImuState& imu) { return AdvanceFilter(to_ms, imu); });
}

// Computes the tilt from the filter's present gravity vector, as AdvanceFilter does after its
// steps, but without taking in samples.
void QmGetRotationR0() {
  WithImu([](ImuState& imu) { imu.g_RotationBufferR0 = TiltAgainstGravity(imu); });
}

// The result is the sample's number cut to 32 bits.
int QmGetIndexFromImuDataBufferSingleData(int64_t time) {
  return WithImu([time_ms = ClampedTimeMs(time)](ImuState& imu) {
    return LowWord(FindSample(imu.g_ImuDataBuffer, time_ms));
  });
}
