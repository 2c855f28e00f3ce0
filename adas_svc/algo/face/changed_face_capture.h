#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "adas_svc/algo/face/driver_change.h"
#include "adas_svc/algo/face/driver_frame.h"
#include "adas_svc/algo/face/driver_record.h"
#include "adas_svc/algo/face/face_sample.h"
#include "adas_svc/base/multi_time_up.h"

namespace zq::rpc {

/// Compares the driver with the record on disk, at the first drive and after each logout. It
/// looks every 3 s: one match ends the capture, while ten features without a match become the new
/// record and are reported to the host with both drivers' pictures.
/// IsRunning may be called from any thread, the rest on the algorithm manager's.
class ChangedFaceCapture {
 public:
  /// Loads the record that `directory` holds, if any.
  ChangedFaceCapture(FaceTools& tools, const DriverFrame& frame, LogoutMonitor& logout,
                     std::string directory);

  [[nodiscard]] bool IsRunning() const { return m_ChgCapturing; }

  /// Starts a capture when one is due. Call it while the vehicle is at driving speed.
  void ShouldJudgeChange();

  /// True when it is time to look at a feature. Gives up when the layer does not deliver any.
  [[nodiscard]] bool IsCacheChangedFace();

  /// Takes every feature, and uses the first one after each tick. Faces less alike than
  /// `threshold` are different people's.
  void CacheChangedFaceProc(FaceSample& sample, float threshold);

 private:
  enum class Likeness { kUnknown, kSameDriver, kOtherDriver };

  void StartCapture();
  void StartAttempt(int attempt);
  [[nodiscard]] bool IsUsable(const _FACE_FEATURE_INFO& face) const;
  Likeness CompareWithRecord(const _FACE_FEATURE_INFO& face, float threshold);
  void KeepCandidate(FaceSample& sample);
  void EndAttempt();
  void SaveChangedFace(float threshold);
  void ReportChange(const std::vector<uint8_t>& old_picture, float threshold) const;

  FaceTools& m_Tools;
  const DriverFrame& m_Frame;
  LogoutMonitor& m_Logout;
  const std::string m_Directory;
  std::optional<DriverRecord> m_PrevDriver;
  CMultiTimeUp m_TimeUp;

  bool m_FirstStart = true;
  std::atomic<bool> m_ChgCapturing{false};
  bool m_ChgProcRequest = false;
  float m_ChgMaxSim = 0.0f;

  // The running attempt.
  CaptureProgress m_Progress;
  int m_ChgTickCnt = 0;
  bool m_ChgProcessed = false;
  bool m_ChgUsableFace = false;

  // The new driver so far; it outlasts an attempt.
  DriverRecord m_Candidate;
  size_t m_CandCnt = 0;
  uint8_t m_CandQuality = 0;
  LumaPicture m_CandPicture;
};

}  // namespace zq::rpc
