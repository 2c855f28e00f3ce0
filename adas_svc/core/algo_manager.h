#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "adas/service.h"
#include "adas_svc/base/mediator.h"
#include "adas_svc/core/algo_objects.h"
#include "adas_svc/core/speed_rules.h"
#include "platform/clock.h"

namespace zq::rpc {

/// The algorithm manager: starts the algorithm layer once the host's parameters are in, owns the
/// algorithm objects, gives them their cycle, and passes the host's changes on to them.
///
/// The cycle runs on the manager's own loop thread, messages on their sender's, frames on the
/// host's. The objects appear all at once, initialised, and stay until the manager goes.
class zq_svc_adasdms_frame : public zq_svc_member_base {
 public:
  /// Prepares the parameter store and starts the loop. `executor` must outlive the manager.
  zq_svc_adasdms_frame(osal::zq_executor* executor,
                       std::shared_ptr<const SharedRealTimeInfo> real_time);
  ~zq_svc_adasdms_frame() override;

  // ---- Control (algo_manager.cpp).

  /// The host's PAUSE and RESUME. A pause holds from its call to the next resume, also for objects
  /// that are created meanwhile: they start paused.
  void StopAlgo();
  void ResumeAlgo();
  /// Ends the loop and then the algorithm layer, and waits for both. From none of their threads.
  void Shutdown();

  // ---- For the frame router.

  bool IsInitFinished() const { return m_InitStatus == kInitFinished; }
  const AlgoObjects& objects() const { return *m_pPublished; }
  /// The stored choice, without the store's lock, which a calibration holds for a second. Nothing
  /// before the layer's start.
  std::optional<FunctionChoice> Choice() const;
  void CountFrame(int camera_id) { ++m_FrmCnt.at(camera_id); }
  /// The loop takes the driver's head pose as looking ahead, unless one is stored. Once only.
  void RequestFirstDmsCalibration();

  void SetProcessStatus(int camera_id, int status);

  // ---- Messages (algo_manager_messages.cpp).

  int SendMsg(int target, int msgid, void* param) override;
  int OnMsg(int msgid, void* param) override;

 private:
  enum InitStatus { kInitNotStarted, kInitStarted, kInitFinished };
  enum Request { kNotRequested, kRequested, kServed };
  enum LoopState { kLoopRunning, kLoopEnding };

  // algo_manager.cpp
  int InitQmAlgo();
  int UnintQmAlgo();
  int CreateAlgoInst();
  void StopEnvetLoop();
  static void Reset_AllShm();
  void RefreshChoice();

  // algo_manager_loop.cpp
  void OnEnvetLoop();
  /// False when the loop is to end.
  bool Pause(uint32_t ms);
  void RunCycle();
  void InitAlgo();
  bool StartAlgorithms();
  void SetAlgoInitParam();
  void UpdateSpeedStatus(int speed_kmh);
  void AdaptBlindSpotFrameRate(int speed_kmh);
  void LoadFeedWindows();
  void CycleObjects();
  void CycleDms(th_dms& dms);
  void CycleFaceid(th_faceid& faceid);
  void LogStatus() const;

  // algo_manager_messages.cpp
  void SetDeviceParam(const CVemla_tagDeviceParam* device);
  int OnFaceMessage(int msgid, const void* param);
  void SetAllBsdRegion(const uint32_t* position);
  void SetAllBsdConfig();
  void SetPassengerRegion();
  void SetCtrlParam();
  void CalibrateAdas(bool forced);
  /// Waits up to 2 s for a frame with a face, and stores nothing without one.
  void CalibrateDms();

  osal::zq_executor* const m_sExecutor;
  const std::shared_ptr<const SharedRealTimeInfo> m_pRealTimeInfo;
  /// The text is guarded by `gAllParamLock`.
  const std::shared_ptr<std::string> m_spDeviceSn = std::make_shared<std::string>("DeviceSn");

  const AlgoObjects m_NoObjects{};
  AlgoObjects m_Objects;
  std::atomic<const AlgoObjects*> m_pPublished{&m_NoObjects};
  /// Orders the host's pause against the objects' publication, so that none is missed.
  std::mutex m_PauseMutex;
  bool m_bHostPaused = false;  ///< Guarded by `m_PauseMutex`.

  std::atomic<InitStatus> m_InitStatus{kInitNotStarted};
  std::atomic<Request> m_InitReq{kNotRequested};
  std::atomic<Request> m_FirstDmsCalibration{kNotRequested};
  std::array<std::atomic<uint32_t>, ASI_CAMERA_ID_COUNT> m_FrmCnt{};

  mutable std::mutex m_ChoiceMutex;
  std::optional<FunctionChoice> m_pAlgoSwitch;

  std::map<int, bool> m_ProcessStatus;  ///< The frame-manager executor's own.

  // The loop's own.
  uint32_t m_LoopCnt = 0;
  int m_SpeedThreshold = 20;  ///< km/h
  SpeedStatus m_SpeedStatus = kSpeedUnknown;
  BlindSpotFrameRate m_BlindSpotRate;
  bool m_bFeedCtrlLoaded = false;
  int initCnt = 0;
  bool m_LayerMayRun = false;  ///< Also after a start that failed half way.

  std::mutex m_ShutdownMutex;
  std::atomic<LoopState> m_LoopState{kLoopRunning};
  osal::zq_semaphore m_LoopWakeUp;
  std::thread m_LoopThread;
};

}  // namespace zq::rpc
