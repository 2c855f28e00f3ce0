#pragma once

#include "adas_svc/algo/alarm_filter.h"
#include "adas_svc/algo/body/body_camera.h"

namespace zq::rpc {

/// The object of the load camera: warns when the load rises above the cargo box's side.
class th_overboard : public BodyCameraAlgo {
 public:
  th_overboard(const SharedRealTimeInfo* real_time, std::shared_ptr<std::string> serial_number,
               int data_channel, std::string name);

  /// Returns 1, or 0 when the layer refuses.
  int Init(osal::zq_executor* executor);
  void OnEnvent();
  /// Feeds frames from the warning's minimum speed on.
  int OnYuvFrame(const uint64_t& timestamp_us, const _HD_VIDEO_FRAME* frame,
                 unsigned size) override;
  int OnExtParamChange() override;

  /// Hands the stored outline of the box to the layer.
  int Calibrate();

 private:
  /// False, with nothing changed, when the host's record lacks the settings.
  bool ReadExtParams();

  static int ProcessObdAlgResult(int channel, _ObjectTrackEventResult* result, void* user);
  /// `speed_kmh`: the speed the result's frame was fed with.
  void JudgeOverboard(uint32_t speed_kmh);

  zq_envet_filter m_Filter{EVENT_OVERBOARD};
  zq_speed_jump_filter m_SpeedJump;
};

}  // namespace zq::rpc
