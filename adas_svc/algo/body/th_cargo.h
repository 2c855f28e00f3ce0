#pragma once

#include "adas_svc/algo/body/body_camera.h"

namespace zq::rpc {

/// The object of the cargo box's camera: tells the host whenever the box is seen loaded or
/// emptied, opened or closed, lifted or lowered, or with another kind of cargo.
class th_cargo : public BodyCameraAlgo {
 public:
  th_cargo(const SharedRealTimeInfo* real_time, std::shared_ptr<std::string> serial_number,
           int data_channel, std::string name);

  int Init(osal::zq_executor* executor) { return Subscribe(executor); }
  void OnEnvent() {}
  int OnYuvFrame(const uint64_t& timestamp_us, const _HD_VIDEO_FRAME* frame,
                 unsigned size) override;
  /// The camera has no region, so this only logs.
  int Calibrate();

 private:
  static int ProcessCargoAlgResult(int channel, _ObjectTrackEventResult* result, void* user);
};

}  // namespace zq::rpc
