#pragma once

#include "adas_svc/algo/alarm_filter.h"
#include "adas_svc/algo/body/body_camera.h"
#include "adas_svc/base/indication_records.h"

namespace zq::rpc {

/// The object of the water-injection tank's camera: warns, every 10 s, while the tank is empty.
class th_water_detect : public BodyCameraAlgo {
 public:
  th_water_detect(const SharedRealTimeInfo* real_time, std::shared_ptr<std::string> serial_number,
                  int data_channel, std::string name);

  int Init(osal::zq_executor* executor) { return Subscribe(executor); }
  void OnEnvent() { FeedSpeedJump(m_SpeedJump); }
  /// The camera has no region, so this only logs.
  int Calibrate();

  /// Fills `list` with the boxes of the result's first ten objects.
  static void CvtQmbboxToZqbbox(const _ObjectTrackEventResult* result, tagFcwInfo* list);

 private:
  static int ProcessWaterDetectAlgResult(int channel, _ObjectTrackEventResult* result, void* user);
  void JudgeEmptyTank();

  zq_envet_filter m_Filter{EVENT_ABNORMAL_INJECTNOWATER};
  zq_speed_jump_filter m_SpeedJump;
};

}  // namespace zq::rpc
