#pragma once

#include <atomic>
#include <mutex>

#include "adas/layer_calibration.h"
#include "adas_svc/algo/alarm_filter.h"
#include "adas_svc/algo/algo_object.h"
#include "adas_svc/base/host_link.h"

namespace zq::rpc {

/// The object of the forward road camera: lane-departure, collision, headway, pedestrian and
/// covered-lens warnings, targets and lane lines for the overlay, and the camera's calibration.
/// It is in three files: th_adas.cpp, adas_results.cpp and adas_calibration.cpp.
class th_adas : public th_zq_algo {
 public:
  th_adas(const SharedRealTimeInfo* real_time, std::shared_ptr<std::string> serial_number,
          int data_channel, std::string name);

  /// Registers the callbacks and announces the function to the host. Always 1; see `IsInited`.
  int Init(osal::zq_executor* executor);
  void OnEnvent();
  int OnYuvFrame(const uint64_t& timestamp_us, const _HD_VIDEO_FRAME* frame,
                 unsigned size) override;
  int RunSimulate() override;

  /// Re-reads the lane-departure, forward-collision and headway settings.
  int ConfigAdasFilters();
  /// Re-reads the settings of the other warnings.
  int OnExt2ParamChange() override;

  /// Warns when the vehicle crosses lines again and again: what the host set. The function is
  /// never switched on, whatever the host says, so `enable` is always 0.
  struct ContinualLdwSettings {
    uint8_t enable = 0;
    uint8_t max_speed_kmh = 180;
    uint8_t window_s = 5;
    uint16_t repeat_s = 300;
    uint8_t min_speed_kmh = 30;
  };
  /// Warns when the vehicle stays in the fast lane: what the host set. Never switched on either.
  struct FastLaneSettings {
    uint8_t enable = 0;
    uint64_t entry_ms = 180'000;
    uint32_t max_speed_kmh = 180;
    uint64_t repeat_ms = 300'000;
    uint32_t min_speed_kmh = 30;
    uint64_t confirmation_ms = 25'000;
  };
  [[nodiscard]] const ContinualLdwSettings& continual_ldw() const { return m_ContinualLdw; }
  [[nodiscard]] const FastLaneSettings& fast_lane() const { return m_FastLane; }

  /// Calibrates from the installer's measurements, refusing frames meanwhile. Returns 0, or the
  /// layer's error: the channel then stays without a calibration.
  int AdasCalibration(const _CameraCalibration* camera, const _CalibrationPoint* vanishing_point);

  /// Asks for a self-calibration, which `OnEnvent` starts and follows until the layer has driven
  /// far enough. Ignored while one runs or the camera is calibrated.
  int EnableAutoCalib(bool enable);

  /// Stores a vanishing point as if the host had set it. Host-API thread only.
  static void ProcessAdasAutoCalibResult(const _CalibrationPoint* point, void* user);

  /// Tells the host the distance to the nearest radar object in `size` bytes of CAN records.
  static int ProcCanRecvData(unsigned size, const uint8_t* records);

 private:
  /// One kind of warning: its filter, what it raises, and how often it was seen and held back.
  struct Warning {
    Warning(uint32_t event, WarnAudio alarm, uint8_t attribute, const char* label)
        : filter(event), alarm(alarm), attribute(attribute), label(label) {}

    zq_envet_filter filter;
    const WarnAudio alarm;
    const uint8_t attribute;
    const char* const label;
    uint32_t seen = 0;
    uint32_t suppressed = 0;
  };

  enum class AutoCalib { kIdle, kRequested, kRunning };

  /// Takes what a valid second extended record sets, at construction and at every change. The
  /// lane functions' settings come only from a record that has them, and keep their switches.
  void ApplyExt2(const CVemla_tagAlgoParamExt2& ext2);
  void KeepLaneFunctionsOff();

  static int ProcessAdasAlgResult(int channel, _ObjectTrackEventResult* result, void* user);
  static int ProcessAdasAlgLaneLineResult(_DARW_POINT_INFO* lines, void* user);
  void HandleResult(int channel, const _ObjectTrackEventResult& result);
  void LogResult(int channel, const _ObjectTrackEventResult& result);
  void LogStatistics(const _ObjectTrackEventResult& result) const;
  void SendTargets(const _ObjectTrackEventResult& result);
  void SendLanes(const _DARW_POINT_INFO& lines);
  void JudgeCameraShield(uint32_t events, uint32_t speed_kmh);
  void JudgeLaneDeparture(const _ObjectTrackEventResult& result, uint32_t speed_kmh);
  bool JudgeOnset(Warning& warning, const _ObjectTrackEventResult& result, uint32_t speed_kmh,
                  bool enabled = true);

  /// Hands the stored geometry to the layer's self-calibration; 0 when the layer took it.
  int AutoCalibration();
  void StepAutoCalibration();

  Warning m_LdwLeft{EVENT_LDW_LEFT, WarnAudio::kLaneDeparture, 1, "LDW LEFT"};
  Warning m_LdwRight{EVENT_LDW_RIGHT, WarnAudio::kLaneDeparture, 2, "LDW RGHT"};
  Warning m_Fcw{EVENT_FCW, WarnAudio::kForwardCollision, 0, "FCW"};
  Warning m_Headway{EVENT_HMW, WarnAudio::kHeadway, 0, "HMW"};
  Warning m_UrbanFcw{EVENT_UFCW, WarnAudio::kUrbanForwardCollision, 0, "UFCW"};
  Warning m_Pedestrian{EVENT_PCW, WarnAudio::kPedestrian, 0, "PCW"};
  Warning m_Crosswalk{EVENT_CROSSWALK, WarnAudio::kPedestrian, 1, "CROSSWALK"};
  Warning m_CrosswalkPerson{EVENT_CROSSWALK_PERSON, WarnAudio::kPedestrian, 2, "COMITY"};
  zq_envet_filter m_CameraShield{EVENT_CAMERA_SHIELD};
  zq_speed_jump_filter m_SpeedJump;
  // The algorithm manager's thread's own.
  ContinualLdwSettings m_ContinualLdw;
  FastLaneSettings m_FastLane;

  std::atomic<AutoCalib> m_AutoCalib{AutoCalib::kIdle};
  std::mutex m_CalibrationMutex;

  // The worker's own.
  uint64_t m_ResultTimestamp = 0;
  uint32_t m_EventCnt = 0;
  uint32_t m_TargetListCnt = 0;
  uint32_t m_LaneRecordCnt = 0;
  bool m_LanesJustSent = false;
  uint32_t m_LaneRecordsUnsent = 0;
};

}  // namespace zq::rpc
