#include "src/common/vehicle_signals.h"

#include <algorithm>
#include <cmath>

#include "src/common/guarded.h"

namespace qm {
namespace {

Guarded<_QM_CAN_INFO_512> g_tCanInfo;
thread_local qm_car_info_input g_CarInfoInput;

}  // namespace

float ClampedSpeedKmh(float speed_kmh) { return std::clamp(speed_kmh, kSlowestKmh, kFastestKmh); }

float HostSpeed::Take(float reported_kmh) {
  if (std::isfinite(reported_kmh)) {
    held_frames_ = 0;
    last_kmh_ = ClampedSpeedKmh(reported_kmh);
  } else if (held_frames_ < kHoldFrames) {
    ++held_frames_;
  } else {
    last_kmh_ = kSlowestKmh;
  }
  return last_kmh_;
}

int QmGetCanInfo(_QM_CAN_INFO_512* out) {
  if (out == nullptr) return -1;
  *out = g_tCanInfo.Get();
  return 0;
}

int QmSetCanInfo(const _QM_CAN_INFO_512* in) {
  if (in == nullptr) return -1;
  g_tCanInfo.Update([in](_QM_CAN_INFO_512& can) {
    const float held_kmh = can.fVelocity;
    can = *in;
    can.fVelocity = std::isfinite(in->fVelocity) ? ClampedSpeedKmh(in->fVelocity) : held_kmh;
  });
  return 0;
}

qm_car_info_input* qmGetCanInfo() { return &g_CarInfoInput; }

}  // namespace qm
