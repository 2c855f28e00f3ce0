#pragma once

#include <atomic>
#include <optional>

#include "adas_svc/algo/algo_object.h"
#include "adas_svc/algo/face/changed_face_capture.h"
#include "adas_svc/algo/face/driver_change.h"
#include "adas_svc/algo/face/face_identifier.h"
#include "adas_svc/algo/face/frontal_capture.h"

namespace zq::rpc {

class th_dms;

/// The object that knows who is driving. It identifies the driver on request, notices a change of
/// driver, and rates and captures frontal pictures for the host.
///
/// It feeds no frames: driver monitoring does. While one of its activities needs a face, its cycle
/// asks the layer for a feature from that stream, and offers what comes back to every activity.
/// The `Start...`, `Set...` and `Get...` operations may be called from any thread; the rest,
/// and `SetSpeedStatus`, belong to the algorithm manager's loop unless the base says otherwise.
class th_faceid : public th_zq_algo, public FaceTools {
 public:
  th_faceid(const SharedRealTimeInfo* real_time, std::shared_ptr<std::string> serial_number,
            int data_channel, std::string name);

  /// Returns 1, or 0 when the layer refuses.
  virtual int Init(osal::zq_executor* executor);
  virtual void OnEnvent();
  /// Keeps the frame's luminance while an activity may need a picture.
  int OnYuvFrame(const uint64_t& timestamp_us, const _HD_VIDEO_FRAME* frame,
                 unsigned size) override;
  int RunSimulate() override { return 0; }
  int OnExtParamChange() override;

  int OnGetFaceVerify(const float* a, const float* b, float* similarity) override;
  int OnYuvToJpg(const uint8_t* luma, uint16_t width, uint16_t height, CMemBlock& out) override;

  /// The algorithm manager's speed status, before each cycle: 1 standing, 2 slow after standing,
  /// 3 at driving speed from 2, 4 slowed down, 5 at driving speed again.
  void SetSpeedStatus(int status);
  /// The object whose stream the features come from. Not owned.
  void SetDms(th_dms* dms) { m_pDms = dms; }
  [[nodiscard]] th_dms* GetDms() const { return m_pDms; }

  /// Replaces the registered drivers with a copy of `list`. Returns 1, or 0 for null.
  int UpdateAllFeatureList(const fid_All_FEATURELIST* list);
  /// Whether the list must be fetched again. Clear it before fetching, so that no change is lost.
  void SetUpdateFeatureStatus(bool stale) { m_UpdateFeatureStatus = stale; }
  [[nodiscard]] bool GetUpdateFeatureStatus() const { return m_UpdateFeatureStatus; }

  void StartFaceIdentify() { m_Identifier.Start(); }
  void StopFaceIdentify() { m_Identifier.Stop(); }
  /// Identifies the driver every half hour.
  void StartAutoIdentify() { m_AutoIdentify = true; }
  void StopAutoIdentify() { m_AutoIdentify = false; }

  /// Keeps the store's frontal estimate current for about 5 s.
  void StartFrontalEstimate();
  /// Sends the host the most frontal picture of the time that the store's request names.
  int StartFrontalCapture();

  /// How far the head was turned in the last valid feature, degrees; 90 before the first.
  [[nodiscard]] float GetCurYaw() const { return m_CurYaw; }

 private:
  enum class ChangeMode { kOff, kByLogout, kByStoredRecord };

  /// Why features are being asked for; the numbers appear in the log.
  enum Task : int {
    kNoTask = 0,
    kTaskCacheDriver = 3,
    kTaskFrontalCapture = 100,
    kTaskIdentify = 101,
    kTaskFrontalEstimate = 102,
    kTaskChangedFace = 103,
    kTaskWatchSeat = 104,
  };

  static ChangeMode ReadChangeMode();
  void ReadThresholds(bool at_start);

  static int ProcessFaceidAlgResult(_FACE_FEATURE_INFO* face, void* user);
  void ScheduleAutoIdentify(uint32_t frame_count);
  [[nodiscard]] bool NeedsPictures() const;

  void CountDownFrontalEstimate();
  Task ChooseTask();
  void BeginTask(Task task);
  void StartGetYuvFaceFeature() { m_FeatureRequested = true; }
  void SwitchLayerFeatures(bool on);
  void OfferFeature(FaceSample& sample);
  void SetCurYaw(const _FACE_FEATURE_INFO& face);
  void CacheFrontalEstimate(FaceSample& sample) const;
  void StartFaceChange() { m_FaceChangeCheck = true; }
  void StopFaceChange() { m_FaceChangeCheck = false; }
  void JudgeFaceChange();

  const ChangeMode m_FaceChangeMode;
  DriverFrame m_Frame;
  Mailbox<_FACE_FEATURE_INFO> m_FacefeatureCur;

  FaceIdentifier m_Identifier{*this, m_Frame};
  FrontalCapture m_FrontalCapture{*this, m_Frame};
  LogoutMonitor m_Logout;
  FirstDriverComparison m_FirstDriver{*this, m_Logout};
  std::optional<ChangedFaceCapture> m_ChangedFace;  ///< With `kByStoredRecord` only.

  std::atomic<float> m_SimilarityThdUp{0.72f};    ///< From here on, a registered driver.
  std::atomic<float> m_SimilarityThdDown{0.68f};  ///< Below this, another driver.
  std::atomic<float> m_CurYaw{90.0f};
  std::atomic<bool> m_UpdateFeatureStatus{true};
  std::atomic<bool> m_AutoIdentify{false};
  std::atomic<int> m_FrontalEstimateCnt{0};  ///< Cycles left.
  std::atomic<uint32_t> m_FeatureCnt{0};
  std::atomic<th_dms*> m_pDms{nullptr};

  // The loop's own.
  int m_SpeedStatus = 0;
  uint32_t m_EnterS2ToS3Cnt = 0;  ///< Drives begun.
  Task m_Task = kNoTask;
  int m_IdentifyWaitCycles = 0;
  bool m_FeatureRequested = false;
  bool m_FaceChangeCheck = false;
  uint32_t m_SwitchCnt[2] = {};  ///< Off, on.
};

}  // namespace zq::rpc
