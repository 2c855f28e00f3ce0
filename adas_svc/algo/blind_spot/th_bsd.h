#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "adas_svc/algo/alarm_filter.h"
#include "adas_svc/algo/algo_object.h"
#include "adas_svc/algo/blind_spot/bsd_region.h"
#include "adas_svc/algo/delivery_time.h"
#include "adas_svc/base/host_link.h"
#include "adas_svc/base/host_records.h"

namespace zq::rpc {

/// The object of one blind-spot camera. It feeds frames at low speed once the layer has the
/// camera's region, and warns of a target inside that region. Results are in bsd_results.cpp.
class th_bsd : public th_zq_algo {
 public:
  th_bsd(const SharedRealTimeInfo* real_time, std::shared_ptr<std::string> serial_number,
         int data_channel, std::string name);

  /// `position` is an `e_QM_BSD_DEVICE_INSTALL`. Returns 1, or 0 when the layer refuses.
  virtual int Init(osal::zq_executor* executor, int position);
  virtual void OnEnvent();
  int OnYuvFrame(const uint64_t& timestamp_us, const _HD_VIDEO_FRAME* frame,
                 unsigned size) override;
  int RunSimulate() override;
  int OnExtParamChange() override;

  /// Hands the region to the layer, or the default one in place of an invalid fisheye or polyline
  /// region. Returns the layer's answer.
  virtual int SetBsdRegion(const _BsdWarnRegion* region);
  int SetBsdConf(const tagAsiCVemla_BSDCONF* conf);

  /// The surround camera (15 to 18) whose frames the router is passing; 0 before the first.
  void SetSurroundCameraId(int camera_id) { m_SurroundCameraId = camera_id; }
  [[nodiscard]] int GetSurroundCameraId() const { return m_SurroundCameraId; }

  [[nodiscard]] const char* GetBsdTypeStr() const;
  /// The camera's number in the result record.
  [[nodiscard]] uint8_t GetAlarmType() const;
  /// The alarm that the camera raises.
  [[nodiscard]] WarnAudio GetAlarmTypeNew() const;
  /// The host's property bits of a position: fisheye lens, and the classes to warn of.
  [[nodiscard]] static uint8_t GetBsdFuncProType(int position);

 private:
  /// After a send, the record is repeated with level 0 in the third to fifth cycle, so that the
  /// host's display clears even when no further result comes.
  static constexpr int kSendCountdownStart = 2;

  /// True when the host's record has the blind-spot settings.
  bool ReadExtParams();
  void RefreshSwitches();
  [[nodiscard]] bool IsFisheyeChannel() const;
  [[nodiscard]] BsdRegion::Shape ShapeOfPosition() const;
  [[nodiscard]] BsdRegion ChooseRegion(const _BsdWarnRegion& wanted) const;
  [[nodiscard]] BsdRegion region() const;
  void StepSendCountdown();

  static int ProcessBsdAlgResult(int channel, _ObjectTrackEventResult* result, void* user);
  static int ProcessFishUndistortOutResult(int channel, _ObjectTrackEventResult* result,
                                           _HD_VIDEO_FRAME* frame, void* user);
  void HandleResult(int channel, const _ObjectTrackEventResult& result);
  void LogResult(int channel, const _ObjectTrackEventResult& result) const;
  [[nodiscard]] bool IsWatchedClass(const _ObjectInfo& object) const;
  [[nodiscard]] bool IsInRegion(const _ObjectInfo& object) const;
  /// Prepares the host's record; false when the main target is outside the region.
  bool CvtQmbboxToZqbbox(const _ObjectTrackEventResult& result);
  void JudgeIntrusion(const _ObjectTrackEventResult& result);
  bool IsNeedStaticInhibition(uint32_t speed_kmh, uint32_t now_ms);
  void ReportEveryResult();
  void ReportWarning();
  void ReportQuiet();
  void SendBsdinfo();
  void SendAllClear();
  [[nodiscard]] tagAsiCVemla_BSDRESULT record() const;

  zq_envet_filter m_Filter{EVENT_BSD_WARN, 300'000};
  zq_speed_jump_filter m_SpeedJump;

  // Set by Init.
  int m_Position = ASI_BSD_RIGHT_FRONT;
  bool m_IsFisheyeLens = false;
  bool m_WatchesPeople = true;
  bool m_WatchesVehicles = false;
  bool m_QuietAtRest = false;

  std::atomic<uint8_t> m_WarningsEnable{0};
  std::atomic<uint8_t> m_nUpSpeed{30};  ///< Frames are fed from `m_nDownSpeed` up to this, km/h.
  std::atomic<uint8_t> m_nDownSpeed{0};
  std::atomic<bool> m_isRegioned{false};
  std::atomic<int> m_SurroundCameraId{0};
  std::atomic<int> m_SendCountdown{kSendCountdownStart};
  DeliveryTime m_Delivery;  ///< The region waits for it (kDeliveryBeforeRegionMs).

  mutable std::mutex m_Mutex;  ///< Guards the next two.
  BsdRegion m_Region;
  tagAsiCVemla_BSDRESULT m_Record{};

  // The worker's own.
  bool m_ShownTargetIsWatched = false;
  bool m_FirstOutputSeen = false;
  std::optional<uint32_t> m_StandstillTickMs;
  uint32_t m_QuietCnt = 0;
  uint32_t m_LogCnt = 0;
  uint32_t m_EventCnt = 0;
  uint32_t m_BlindCnt = 0;
  uint32_t m_NotWarnedCnt = 0;
};

}  // namespace zq::rpc
