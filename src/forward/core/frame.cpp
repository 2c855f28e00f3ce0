#include "src/forward/core/frame.h"

#include "src/common/forward_state.h"
#include "src/common/vehicle_signals.h"

namespace qm::forward {

Frame CurrentFrame() {
  g_forward_state_mutex.AssertHeld();  // On the forward worker, within its stages.
  const qm_car_info_input& car = *qmGetCanInfo();
  return {qmGetParas()->nFrameIndex, car.fVelocity,    car.fYawRate,      TrackingStepS(),
          qmGetParas()->llTimeStamp, *qmGetSettings(), *get_self_status()};
}

}  // namespace qm::forward
