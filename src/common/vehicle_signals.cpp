/*
 * Holds the vehicle record, the frame's speed and the frame's signals. A thread works on the
 * guarded process-wide record until it calls UseOwnVehicleRecord, and on its own copy from then
 * on. The speed model and the frame's signals are thread-local from the start, so they need no
 * lock.
 */
#include "src/common/vehicle_signals.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "src/common/guarded.h"

namespace qm {
namespace {

Guarded<_QM_CAN_INFO_512> g_tCanInfo;  // Off the workers.
thread_local bool t_own_record = false;
thread_local _QM_CAN_INFO_512 t_can_info;
thread_local zq::vehicle::SpeedSignal t_frame_speed;
thread_local qm_car_info_input g_CarInfoInput;

void Store(const _QM_CAN_INFO_512& in, _QM_CAN_INFO_512& can) {
  // Read before the copy overwrites it: a record with a NaN speed still replaces the other fields.
  const float held_kmh = can.fVelocity;
  can = in;
  can.fVelocity = std::isfinite(in.fVelocity) ? ClampedSpeedKmh(in.fVelocity) : held_kmh;
}

}  // namespace

float ClampedSpeedKmh(float speed_kmh) { return std::clamp(speed_kmh, kSlowestKmh, kFastestKmh); }

float HostSpeed::Take(float reported_kmh) {
  // Tested before clamping, which would turn a "no value" of 255 into the fastest speed.
  const bool has_value =
      std::isfinite(reported_kmh) && reported_kmh < zq::vehicle::SpeedModel::kNoValueKmh;
  return has_value ? ClampedSpeedKmh(reported_kmh) : std::numeric_limits<float>::quiet_NaN();
}

float TakeFrameSpeed(float reported_kmh, uint64_t now_ms) {
  return t_frame_speed.Take(reported_kmh, now_ms);
}

float JudgedFrameSpeed(float judged_kmh) {
  return std::isfinite(judged_kmh) ? ClampedSpeedKmh(judged_kmh) : kSlowestKmh;
}

void UseOwnVehicleRecord() {
  t_own_record = true;
  t_can_info = {};
  t_frame_speed = {};
}

int QmGetCanInfo(_QM_CAN_INFO_512* out) {
  if (out == nullptr) return -1;
  *out = t_own_record ? t_can_info : g_tCanInfo.Get();
  return 0;
}

int QmSetCanInfo(const _QM_CAN_INFO_512* in) {
  if (in == nullptr) return -1;
  if (t_own_record) {
    Store(*in, t_can_info);
  } else {
    g_tCanInfo.Update([in](_QM_CAN_INFO_512& can) { Store(*in, can); });
  }
  return 0;
}

qm_car_info_input* qmGetCanInfo() { return &g_CarInfoInput; }

}  // namespace qm
