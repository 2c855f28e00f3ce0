/*
 * Integrates speed and turn rate into a short chain of flat-ground poses and carries points from
 * an older pose into the newest one. A sample is pushed first, then one of the two pose steps runs
 * once for it: each step covers the interval between the two newest samples, so a second call
 * would count that interval twice. The past positions and the radii are computed from the chain on
 * request and go stale when it grows. Samples, poses and results share one state.
 */
#include "src/forward/ego/ego_trajectory.h"

#include <cmath>

#include "src/common/numeric_cast.h"
#include "src/forward/core/frame.h"
#include "src/forward/core/recent_values.h"

namespace qm::forward {
namespace {

struct Trajectory {
  _GpsImuData g_gpsimudata[kTrajectoryLength];
  int g_nGpsImuCounters;
  _QM_GPSIMU_POSITION g_Vehicletrajectory[kTrajectoryLength];
  int g_nTrajectNumbers;
  float g_theta_imu;
  int g_nImuEffectiveFlag;
  float g_fRadius[kTrajectoryLength];
  _QM_POINT g_Vehicle_Current_Trajectory[kTrajectoryLength];
} state;

struct Motion {
  float speed_mps;
  float turn_rate_dps;
};

/// The older sample's motion holds over the interval up to the newer one.
int AddPose(Motion (*motion_of)(const _GpsImuData&)) {
  // The first pose needs no sample: it is the origin with heading 0, and later poses are measured
  // from it.
  _QM_GPSIMU_POSITION pose{};
  if (state.g_nTrajectNumbers > 0) {
    if (state.g_nGpsImuCounters < 2) return state.g_nTrajectNumbers;
    const _GpsImuData& older = state.g_gpsimudata[state.g_nGpsImuCounters - 2];
    const _GpsImuData& newer = state.g_gpsimudata[state.g_nGpsImuCounters - 1];
    // The division is done in double, because 80 ms in whole numbers would become 0 s instead of
    // 0.08 s.
    const double dt_s =
        (static_cast<double>(newer.llTimeStamp) - static_cast<double>(older.llTimeStamp)) / 1000;
    const Motion motion = motion_of(older);
    const _QM_GPSIMU_POSITION& last = state.g_Vehicletrajectory[state.g_nTrajectNumbers - 1];
    const float heading = state.g_theta_imu;
    // The step runs along the heading held before this interval's turn, which is why the heading
    // is updated only afterwards. At heading 0 and 20 m/s, 0.08 s adds 1.6 to fY and nothing to
    // fX.
    pose = {static_cast<float>(last.fX - dt_s * motion.speed_mps * std::sin(heading)),
            static_cast<float>(last.fY + dt_s * motion.speed_mps * std::cos(heading)), heading};
    state.g_theta_imu =
        static_cast<float>(heading + dt_s * motion.turn_rate_dps * kRadiansPerDegree);
  }
  PushRecent(state.g_Vehicletrajectory, state.g_nTrajectNumbers, pose);
  return state.g_nTrajectNumbers;
}

}  // namespace

// This clears the effective flag as well, so it has to be set again afterwards.
void DaxInitGpsImuData() { state = {}; }

int DaxSetImuEffective(int effective) { return state.g_nImuEffectiveFlag = effective; }

int DaxGetImuStatus() { return state.g_nImuEffectiveFlag; }

void DaxSetGpsImuData(const _GpsImuData& sample) {
  PushRecent(state.g_gpsimudata, state.g_nGpsImuCounters, sample);
}

int DaxCalcHistoryDistanceByYawRate() {
  return AddPose([](const _GpsImuData& sample) { return Motion{sample.fSpeed, sample.fYawRate}; });
}

int DaxCalcHistoryDistance() {
  return AddPose([](const _GpsImuData& sample) {
    return Motion{0.5f * (sample.fSpeed1 + sample.fSpeed2), sample.fTurnRate};
  });
}

void DaxGetHistroyPointPosition(_QM_GPSIMU_POSITION current, _QM_GPSIMU_POSITION past,
                                const _QM_POINT* src, int count, _QM_POINT* dst) {
  // Poses are in metres and points in millimetres. With heading 0 throughout and the vehicle 1.6 m
  // further on, dy is -1600, so a point once 10000 ahead is now 8400 ahead.
  const float dx = (past.fX - current.fX) * 1000;
  const float dy = (past.fY - current.fY) * 1000;
  const float shift_x = std::cos(current.fTheta) * dx + std::sin(current.fTheta) * dy;
  const float shift_y = std::cos(current.fTheta) * dy - std::sin(current.fTheta) * dx;
  const float cos_turn = std::cos(past.fTheta - current.fTheta);
  const float sin_turn = std::sin(past.fTheta - current.fTheta);
  for (int i = 0; i < count; ++i) {
    // Both coordinates are read before the result is written, so src and dst may be the same
    // array.
    const auto x = static_cast<float>(src[i].x);
    const auto y = static_cast<float>(src[i].y);
    dst[i] = {SaturateCast(x * cos_turn - y * sin_turn + shift_x),
              SaturateCast(y * cos_turn + x * sin_turn + shift_y)};
  }
}

bool DaxGetPredictPoint(const _QM_POINT* src, int count, _QM_POINT* dst, int index) {
  if (index < 0 || index >= state.g_nTrajectNumbers) return false;
  DaxGetHistroyPointPosition(state.g_Vehicletrajectory[state.g_nTrajectNumbers - 1],
                             state.g_Vehicletrajectory[index], src, count, dst);
  return true;
}

void DaxGetVehicleTrajectory() {
  constexpr _QM_POINT kOrigin = {0, 0};
  for (int i = 0; i < kTrajectoryLength; ++i) {
    _QM_POINT& position = state.g_Vehicle_Current_Trajectory[i];
    position = kOrigin;
    if (state.g_nTrajectNumbers == kTrajectoryLength) DaxGetPredictPoint(&kOrigin, 1, &position, i);
  }
}

int DaxVehicleTrajectoryRadius() {
  constexpr double kTiny = 1e-10;  // A straight path gets a huge radius rather than none.
  if (state.g_nTrajectNumbers != kTrajectoryLength) return state.g_nTrajectNumbers;
  // Entry 0 is not written, as no earlier pose leads to it.
  for (int i = 1; i < kTrajectoryLength; ++i) {
    const _QM_GPSIMU_POSITION& from = state.g_Vehicletrajectory[i - 1];
    const _QM_GPSIMU_POSITION& to = state.g_Vehicletrajectory[i];
    const double length_m = std::hypot(to.fX - from.fX, to.fY - from.fY);
    // The sign follows the turn, so a right turn gives a negative radius. A straight 1.6 m gives
    // about 1.6e10.
    state.g_fRadius[i] = static_cast<float>((length_m + kTiny) / (to.fTheta - from.fTheta + kTiny));
  }
  return 0;
}

int DaxGetHistoryFrameIndex() {
  if (state.g_nGpsImuCounters == 0) return 0;
  const float speed_mps = state.g_gpsimudata[state.g_nGpsImuCounters - 1].fSpeed;
  if (speed_mps < 1e-5f) return 0;
  // At 25 m/s a frame covers 2 m, so 15 m takes at least seven frames, more than the history
  // holds, and the answer is 0. No speed below 31 m/s yields an index.
  const int frames = SaturateCast(15 / (speed_mps * 0.08f));
  return frames < kTrajectoryLength ? frames : 0;
}

int DaxGetDistanceNumbers() { return state.g_nTrajectNumbers; }
const _QM_GPSIMU_POSITION* DaxGetTrajecDist() { return state.g_Vehicletrajectory; }
const _QM_POINT* DaxGetVehicleTrajectoryPtr() { return state.g_Vehicle_Current_Trajectory; }
const float* DaxGetRadiusPtr() { return state.g_fRadius; }

}  // namespace qm::forward
