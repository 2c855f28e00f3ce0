#include "src/common/vehicle_signals.h"

#include "src/common/guarded.h"

namespace qm {
namespace {

Guarded<_QM_CAN_INFO_512> g_tCanInfo;
thread_local qm_car_info_input g_CarInfoInput;

}  // namespace

int QmGetCanInfo(_QM_CAN_INFO_512* out) {
  if (out == nullptr) return -1;
  *out = g_tCanInfo.Get();
  return 0;
}

int QmSetCanInfo(const _QM_CAN_INFO_512* in) {
  if (in == nullptr) return -1;
  g_tCanInfo.Set(*in);
  return 0;
}

qm_car_info_input* qmGetCanInfo() { return &g_CarInfoInput; }

}  // namespace qm
