#pragma once

#include <array>
#include <atomic>
#include <optional>

#include "adas_svc/algo/alarm_spans.h"
#include "adas_svc/algo/driver/dms_filters.h"
#include "adas_svc/algo/driver/driver_alarm.h"
#include "adas_svc/algo/driver/regional_rules.h"
#include "adas_svc/algo/driver/yawn_detector.h"

namespace zq::rpc {

class th_faceid;

/// The object of driver monitoring: fatigue, distraction, phone, smoking, absence, covered lens,
/// hidden eyes and seat belt. With a second, rear driver camera it turns to the other camera
/// whenever it has seen nobody for 10 s. Results are in dms_results.cpp.
class th_dms : public SpanKeepingAlgo {
 public:
  th_dms(const SharedRealTimeInfo* real_time, std::shared_ptr<std::string> serial_number,
         int data_channel, std::string name);

  /// Call `SetStandardType` first. Returns 1, or 0 when the layer refuses.
  int Init(osal::zq_executor* executor);
  void OnEnvent();
  int OnYuvFrame(const uint64_t& timestamp_us, const _HD_VIDEO_FRAME* frame,
                 unsigned size) override;
  int RunSimulate() override;
  int OnExtParamChange() override;
  int OnExt2ParamChange() override;

  /// The driver's present head pose, to be stored as looking ahead; its status is left 0. Nothing
  /// when the layer could not measure it.
  std::optional<Alg_Dms_CalibInfo> DmsCalibration();

  /// Asks for, or stops waiting for, a good moment to calibrate.
  void SetAutoCalibStatus(bool requested) { m_AutoCalibRequested = requested; }
  /// A calibration is wanted and now is the moment: the vehicle moves and the driver looks ahead.
  [[nodiscard]] bool GetAutoCalibStatus() const;
  /// Where that moment's head angle comes from. Not owned.
  void SetFaceid(const th_faceid* faceid) { m_pFaceid = faceid; }

 private:
  /// The events of a result, gravest first.
  enum Event {
    kCameraCover,
    kDriverAbsent,
    kNoAlignment,
    kEyesMasked,
    kEyeClosing,
    kYawn,
    kPhoneCall,
    kSwingLeft,
    kSwingRight,
    kHeadUp,
    kHeadDown,
    kSmoking,
    kBelt,
    kEventCount,
  };
  struct EventRule;
  static const EventRule kEventRules[kEventCount];

  void SendAlgoCtrlInfo(uint8_t control_type);
  void AlternateCameras();
  void RestartCameraTimer();

  static int ProcessDsmAlgResult(int channel, _ObjectTrackEventResult* result, void* user);
  void HandleResult(int channel, const _ObjectTrackEventResult& result);
  /// Sends the face's landmarks for the overlay.
  void CvtQmbboxToZqbbox(const _ObjectTrackEventResult& result);
  /// True when a yawn has just ended that the event cascade is to judge.
  bool RunFatigueRules(const _ObjectTrackEventResult& result, uint32_t speed_kmh);
  bool DetectYawn(const _ObjectTrackEventResult& result, const AlarmLimits& limits);
  void RunEventCascade(const _ObjectTrackEventResult& result, bool yawned, uint32_t speed_kmh);
  [[nodiscard]] bool IsReported(Event event, uint32_t events, bool yawned) const;
  /// A distraction's warning time goes to `warn_time_ms`.
  bool PassesFilter(Event event, uint32_t speed_kmh, uint64_t& warn_time_ms);
  void ShareDistraction(Event direction, uint64_t warn_time_ms);
  void Judge(Event event, const _ObjectTrackEventResult& result, uint32_t speed_kmh);
  void LogResult(int channel, const _ObjectTrackEventResult& result);
  void LogCounters(uint32_t frame_id) const;

  DmsFilters m_Filters;
  zq_speed_jump_filter m_SpeedJump;

  // Fixed before frames arrive.
  bool ShowLandMarks = false;
  bool m_HasRearCamera = false;
  bool m_SeparateSwingPairs = false;
  bool m_BlinkRuleOn = false;
  const th_faceid* m_pFaceid = nullptr;

  std::atomic<bool> m_AutoCalibRequested{false};
  std::atomic<uint32_t> m_CameraTimerStartMs{0};

  // The worker's own.
  YawnDetector m_YawnDetector;
  RegionalRules m_RegionalRules{m_Filters, m_SpeedJump};
  uint32_t m_nYawnTick = 0;
  uint32_t m_nEyeCloseTick = 0;
  std::array<EventCounters, kEventCount> m_Counters{};
  uint32_t m_EventCnt = 0;
  uint32_t m_LandmarkCallCnt = 0;
};

}  // namespace zq::rpc
