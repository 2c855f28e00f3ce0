/*
 * Sounds a warning while the layer reports that the injection tank gives no water. Admitted
 * results with the filter's event go to JudgeEmptyTank, where the alarm filter spaces the warnings
 * and the speed jump filter, supplied by OnEnvent, can hold them back. CvtQmbboxToZqbbox stands
 * apart from this: it converts a result's objects into a target list and uses no state of the
 * object.
 */
#include "adas_svc/algo/body/th_water_detect.h"

#include <utility>

#include "adas_svc/algo/result_record.h"
#include "adas_svc/base/host_link.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr uint32_t kIntervalMs = 10'000;
// Meant to be below kAssumedSpeedKmh: with 60 given against a minimum of 30, the speed condition
// is met at any real speed.
constexpr uint32_t kMinSpeedKmh = 30;
// The filter is told this in place of the vehicle's speed: the warning sounds at rest too.
constexpr uint32_t kAssumedSpeedKmh = 60;

}  // namespace

th_water_detect::th_water_detect(const SharedRealTimeInfo* real_time,
                                 std::shared_ptr<std::string> serial_number, int data_channel,
                                 std::string name)
    : BodyCameraAlgo({"WaterDetect:", EVENT_ABNORMAL_INJECTNOWATER, "WaterDetect: Simulate done",
                      ProcessWaterDetectAlgResult},
                     real_time, std::move(serial_number), data_channel, std::move(name)) {
  LogConstruction();
  m_Filter.SetIntervalAndMinSpeed(kIntervalMs, kMinSpeedKmh);
  ZQ_LOG_DETAIL("WaterDetect: init DuaTime=%u UpSpeed=%u", kIntervalMs, kMinSpeedKmh);
}

int th_water_detect::Calibrate() {
  ZQ_LOG_DETAIL("WaterDetect: Calibrate done");
  return 0;
}

int th_water_detect::ProcessWaterDetectAlgResult(int /*channel*/, _ObjectTrackEventResult* result,
                                                 void* user) {
  th_water_detect& self = Self<th_water_detect>(user);
  // The null test must come first, as the event is read through `result`. The event is tested as a
  // bit, so others may be set beside it.
  if (result != nullptr && self.AdmitResult() && result->nEventType & self.m_Filter.event()) {
    self.JudgeEmptyTank();
  }
  return 0;
}

void th_water_detect::JudgeEmptyTank() {
  if (m_Filter.GetWarnEnvent(m_Filter.event(), kAssumedSpeedKmh, 0) != zq_envet_filter::kWarn) {
    return;
  }
  // During a speed jump the filter's warning is withdrawn rather than just left unplayed, so that
  // it does not use up the 10 s interval and can come once the speed is steady.
  if (m_SpeedJump.IsJumping()) {
    if (m_Filter.Withdraw()) {
      ZQ_LOG_INFO("WaterDetect: *****WARNING: INJECT NO WATER but speed abnormal !!!!!");
    }
    return;
  }
  ZQ_LOG_DETAIL("WaterDetect: *****WARNING: INJECT NO WATER");
  zq_play_audio(WarnAudio::kWaterTankEmpty, 0, 0);
}

void th_water_detect::CvtQmbboxToZqbbox(const _ObjectTrackEventResult* result, tagFcwInfo* list) {
  // With either pointer null the list is left as it was. Otherwise it is cleared before the boxes
  // are added, so nothing from an earlier result remains.
  if (result == nullptr || list == nullptr) {
    ZQ_LOG_ERROR("nullptr");
    return;
  }
  *list = {};
  for (const _ObjectInfo& object : ObjectsOf(*result)) AppendTarget(object, *list);
}

}  // namespace zq::rpc
