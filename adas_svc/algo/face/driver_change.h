// Noticing that the driver has left the stopped vehicle, and whether the same one came back.
// Used on the algorithm manager's thread only.
#pragma once

#include <cstdint>

#include "adas/layer_types.h"
#include "adas_svc/algo/face/face_tools.h"

namespace zq::rpc {

/// Watches the seat while the vehicle stands.
class LogoutMonitor {
 public:
  /// Takes one feature seen at standstill.
  void CheckLogout(const _FACE_FEATURE_INFO& face);

  /// Somebody has sat down after the seat was empty for more than 10 s, and is not checked yet.
  [[nodiscard]] bool IsPending() const { return m_LogoutStatus == kReturned; }
  void MarkHandled() { m_LogoutStatus = kHandled; }
  void Clear() { m_LogoutStatus = kNone; }
  [[nodiscard]] int status() const { return m_LogoutStatus; }

 private:
  enum Status : int { kNone = 0, kReturned = 1, kHandled = 2 };

  Status m_LogoutStatus = kNone;
  uint64_t m_LossFaceTime = 0;
  int m_LossFaceCnt = 0;
  int m_FaceBackCnt = 0;
};

/// Compares the driver after each logout with the driver of the first drive since the start.
class FirstDriverComparison {
 public:
  FirstDriverComparison(FaceTools& tools, LogoutMonitor& logout)
      : m_Tools(tools), m_Logout(logout) {}

  /// Takes one feature seen at driving speed, during the `drive_count`-th drive. True when it was
  /// kept as the face after a logout, so that IsFaceChanged has something to judge.
  [[nodiscard]] bool CacheFaceInfo(const _FACE_FEATURE_INFO& face, uint32_t drive_count);

  /// The two cached faces are less alike than `threshold`.
  [[nodiscard]] bool IsFaceChanged(float threshold) const;

 private:
  FaceTools& m_Tools;
  LogoutMonitor& m_Logout;
  _FACE_FEATURE_INFO m_FacefeatureFirst{};
  _FACE_FEATURE_INFO m_FacefeatureSecond{};
  bool m_FirstFeatureCached = false;
  uint32_t m_CallCnt = 0;
};

}  // namespace zq::rpc
