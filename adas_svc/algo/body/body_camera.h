#pragma once

#include "adas_svc/algo/algo_object.h"
#include "adas_svc/algo/delivery_time.h"

namespace zq::rpc {

/// What the objects of the cameras on the vehicle's body have in common: the water tank, the
/// load, the cargo box and the passenger doors.
class BodyCameraAlgo : public th_zq_algo {
 public:
  /// Feeds every frame.
  int OnYuvFrame(const uint64_t& timestamp_us, const _HD_VIDEO_FRAME* frame,
                 unsigned size) override;
  int RunSimulate() override;

 protected:
  struct Kind {
    const char* log_prefix;
    uint32_t simulated_event;
    const char* simulated_text;
    QmAlgResultFunc callback;
  };

  BodyCameraAlgo(const Kind& kind, const SharedRealTimeInfo* real_time,
                 std::shared_ptr<std::string> serial_number, int data_channel, std::string name);

  void LogConstruction() const;

  /// Registers the kind's callback and logs the outcome. Returns 1, or 0 when the layer refuses.
  int Subscribe(osal::zq_executor* executor);

  /// True once: when the camera is known to deliver, so that the layer should get its region.
  bool TakeRegionTurn();

  /// Every frame offered is noted here, for the region's wait.
  DeliveryTime m_Delivery;

 private:
  const Kind m_Kind;
  bool m_RegionSent = false;
};

}  // namespace zq::rpc
