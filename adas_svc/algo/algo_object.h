#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "adas/layer_types.h"
#include "adas_svc/algo/fed_speeds.h"
#include "adas_svc/base/feed_switch.h"
#include "adas_svc/base/host_records.h"
#include "adas_svc/base/real_time_info.h"

namespace zq::osal {
class zq_executor;
}

namespace zq::rpc {

class zq_speed_jump_filter;

/// The base of the algorithm objects, of which there is one per function or camera. An object
/// feeds its camera's frames to the algorithm layer and turns the layer's results into alarms and
/// indications for the host.
///
/// Four threads meet in an object: frames arrive on the host's threads, results on the data
/// channel's worker, `Init` and `OnEnvent` (every 200 ms) on the algorithm manager's loop, and
/// parameter notices and commands on the host-API thread. Hence three rules:
///  - A lock of an object is never held while taking `gAllParamLock` or calling the host.
///  - Result handling never takes `gAllParamLock`, whose holder may be waiting for the worker.
///  - The layer keeps a plain pointer from `Init` on: stop the channel before releasing the object.
class th_zq_algo {
 public:
  /// `real_time` must outlive the object.
  th_zq_algo(const SharedRealTimeInfo* real_time, std::shared_ptr<std::string> serial_number,
             int data_channel, std::string name);
  th_zq_algo(const th_zq_algo&) = delete;
  th_zq_algo& operator=(const th_zq_algo&) = delete;
  virtual ~th_zq_algo() = default;

  /// Takes a frame of `size` bytes of pixels; call it only while `IsInited`. Returns 0 when the
  /// frame was fed or is not wanted now, else the error of `FeedImage`.
  virtual int OnYuvFrame(const uint64_t& timestamp_us, const _HD_VIDEO_FRAME* frame,
                         unsigned size) = 0;

  /// Stands in for the algorithm layer on a bench: now and then makes up a result.
  virtual int RunSimulate() = 0;

  /// The host has changed `CVemla_tagAlgoParamExt`.
  virtual int OnExtParamChange() { return 0; }
  /// The host has changed `CVemla_tagAlgoParamExt2`.
  virtual int OnExt2ParamChange() { return 0; }

  /// Asks the host for `frame_rate` frames a second from the camera that it knows as `id`.
  virtual void SetAlgoFrame(uint8_t id, uint8_t frame_rate, const std::string& name);

  // For the objects whose alarm intervals outlast a restart (alarm_spans.h).
  virtual void ProcAlgoAlarmTime() {}
  virtual void InitAlgoAlarmSpanTim() {}

  /// The host's PAUSE and RESUME. A paused object refuses frames until the host resumes it,
  /// whatever holds the object's own settings take meanwhile.
  void Pause() { m_Pause.fetch_or(kHostPause); }
  void Resume() { m_Pause.fetch_and(~kHostPause); }
  /// True while frames are refused: the host has paused the object, or a setting holds it.
  [[nodiscard]] bool IsPaused() const { return m_Pause.load() != 0; }

  /// The overlay ("water mask") is the measured data that the host draws over its video.
  /// Type 0 switches it off.
  void SetWaterMask(uint8_t type);

  /// The regional alarm standard: the host's function id.
  void SetStandardType(uint32_t standard) { standardType = standard; }

  /// Makes `FeedImage` call `RunSimulate` in place of the layer.
  void SetSimulated(bool simulated) { m_Simulated = simulated; }

  [[nodiscard]] bool IsInited() const { return m_IsInited; }
  [[nodiscard]] int GetDataChannel() const { return nDataChannel; }
  [[nodiscard]] const std::string& name() const { return m_Name; }
  /// Frames offered, fed or not; those refused during a pause do not count.
  [[nodiscard]] uint32_t frame_count() const { return m_FrameCnt; }
  [[nodiscard]] uint64_t fed_total() const { return m_FedTotal; }
  [[nodiscard]] uint64_t result_total() const { return m_ResultTotal; }

 protected:
  enum RunStatus : int { kCreated = 0, kRunning = 4, kFeeding = 5 };

  /// Refuses frames while the layer is being reconfigured. Holds nest, and they count apart
  /// from the host's pause: when the last hold ends the object runs again only if the host has
  /// not paused it, before or during the hold.
  class FeedHold {
   public:
    explicit FeedHold(th_zq_algo& object) : m_Object(object) {
      m_Object.m_Pause.fetch_add(kOneHold);
    }
    FeedHold(const FeedHold&) = delete;
    FeedHold& operator=(const FeedHold&) = delete;
    ~FeedHold() { m_Object.m_Pause.fetch_sub(kOneHold); }

   private:
    th_zq_algo& m_Object;
  };

  /// Hands the frame and the vehicle's speed to the layer, then holds the caller until the frame
  /// is 40 ms old. Returns 0; -1 when paused, refused or simulated; -2 without a frame.
  int FeedImage(uint64_t timestamp_us, const _HD_VIDEO_FRAME* frame, unsigned size);

  /// Counts a frame that is not fed. True once a minute, when that is worth a log line.
  bool SkipFrame(uint32_t log_phase = 0) { return ++m_FrameCnt % 1500 == log_phase; }

  /// Skips the frame, and says so, while the feed switch holds `type` back.
  bool IsHeldByFeedSwitch(FeedAlgoType type, const char* log_prefix);

  /// Keeps the executor and registers `callback` for the data channel. The callback gets this
  /// object as `th_zq_algo*`; `Self` gives it back.
  bool RegisterResultCallback(osal::zq_executor* executor, QmAlgResultFunc callback);
  void* AsUserPointer() { return this; }
  template <typename Object>
  static Object& Self(void* user) {
    return *static_cast<Object*>(static_cast<th_zq_algo*>(user));
  }

  /// Counts a result; false while the object is not initialised and must drop it.
  bool AdmitResult(int algorithm_id = 0);

  /// A head-turn angle above 90 doubles as the switch of an object's per-result log.
  void RefreshDetailLog(uint8_t CVemla_tagAlgoParamExt::*angle);

  /// The plausible speed (real_time_info.h); 0 until the host's first report.
  [[nodiscard]] uint8_t SpeedKmh() const { return VehicleState().uSpeed; }
  /// The speed that the result's frame was fed with: the one the layer judged it by. The plausible
  /// speed now for a frame that this object did not feed, or fed too long ago.
  [[nodiscard]] uint8_t SpeedOfResult(const _ObjectTrackEventResult& result) const;
  /// Tells `filter` whether the speed's source has jumped.
  void FeedSpeedJump(zq_speed_jump_filter& filter) const;
  [[nodiscard]] tagAsiRealTimeInfo VehicleState() const;
  [[nodiscard]] const void* real_time_address() const { return m_pRTInfo; }
  [[nodiscard]] const char* serial_number() const;
  [[nodiscard]] const void* executor_address() const { return m_sExecutor; }

  const int nDataChannel;
  osal::zq_executor* m_sExecutor = nullptr;
  std::atomic<RunStatus> m_RunStatus{kCreated};
  // Whether frames are refused, apart from the run status: bit 0 is the host's pause, the bits
  // above count the holds in force. One atomic word, so that a pause or a resume landing during
  // a hold is neither lost nor undone by the hold's end; it needs no lock, and the frame thread
  // reads it without waiting.
  static constexpr uint32_t kHostPause = 1;
  static constexpr uint32_t kOneHold = 2;
  std::atomic<uint32_t> m_Pause{0};
  std::atomic<bool> m_IsInited{false};
  std::atomic<bool> m_Simulated{false};
  std::atomic<bool> m_DetailLog{false};
  std::atomic<uint32_t> standardType{0};
  std::atomic<uint32_t> m_FrameCnt{0};
  std::atomic<bool> m_OverlayOn{false};
  std::atomic<uint8_t> m_OverlayType{1};

  // The worker's own.
  uint32_t m_ResultCnt = 0;
  uint32_t m_EmptyResultStreak = 0;

 private:
  struct RateMeter {
    uint32_t count = 0;
    uint64_t start_ms = 0;
  };

  struct FeedCost {
    uint64_t total_ms = 0;
    uint64_t max_ms = 0;
    uint64_t overtime_count = 0;
  };

  /// Counts one event, and logs the rate of every 200.
  void PrintFps(RateMeter& meter, const char* kind, int algorithm_id);
  int HandToLayer(const _HD_VIDEO_FRAME& frame, uint32_t frame_count);
  void NoteFeedCost(uint64_t cost_ms, uint32_t frame_count);

  const SharedRealTimeInfo* const m_pRTInfo;
  const std::shared_ptr<std::string> m_spSerialNumber;
  const std::string m_Name;

  FedSpeeds m_FedSpeeds;
  std::atomic<uint64_t> m_FedTotal{0};
  std::atomic<uint64_t> m_ResultTotal{0};

  std::mutex m_StatisticsMutex;  ///< Two cameras, so two threads, may feed one object.
  RateMeter m_CollectRate;
  RateMeter m_FeedRate;
  RateMeter m_ResultRate;
  FeedCost m_FeedCost;
};

}  // namespace zq::rpc
