#pragma once

#include "adas/layer_calibration.h"
#include "adas_svc/algo/body/body_camera.h"

namespace zq::rpc {

/// The object of one passenger door's camera. The two doors share one report of boardings and
/// alightings, which goes to the host when a count changes, at most every 900 ms.
class th_passenger : public BodyCameraAlgo {
 public:
  th_passenger(const SharedRealTimeInfo* real_time, std::shared_ptr<std::string> serial_number,
               int data_channel, std::string name);

  /// Returns 1, or 0 when the layer refuses.
  int Init(osal::zq_executor* executor);
  void OnEnvent();

  /// Hands the door's counting region to the layer and returns its answer; 0 for null.
  int Calibrate(const _BsdWarnRegion* region);

 private:
  static int ProcessPassengerAlgResult(int channel, _ObjectTrackEventResult* result, void* user);
};

}  // namespace zq::rpc
