#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "adas_svc/algo/face/driver_frame.h"
#include "adas_svc/algo/face/face_tools.h"
#include "adas_svc/algo/face/mailbox.h"
#include "adas_svc/base/face_records.h"

namespace zq::rpc {

/// Finds the driver among the registered ones and tells the host. An identification ends with a
/// match, with a face that is clearly nobody's, or after 10 s.
/// Start and IsRunning may be called from any thread, the rest on the algorithm manager's.
class FaceIdentifier {
 public:
  FaceIdentifier(FaceTools& tools, const DriverFrame& frame) : m_Tools(tools), m_Frame(frame) {}

  /// Replaces the registered drivers.
  void SetDrivers(const fid_All_FEATURELIST& list);

  /// Starts an identification, or restarts the running one.
  void Start();
  void Stop();
  [[nodiscard]] bool IsRunning() const { return m_Identifying || m_StartRequestMs.HasValue(); }

  /// Tries one feature against the list, and marks it as slanted if it is. A face matches from
  /// `threshold` on. Returns -1 after a failed try that is worth a pause, else 0.
  int RunFaceid(_FACE_FEATURE_INFO& face, float threshold, uint32_t frame_count);

 private:
  /// `FidRecogResult::isMatched`, and the outcomes of a search that the host does not see.
  enum Verdict : int {
    kNotFound = 0,
    kFound = 1,
    kNoFace = 2,
    kListEmpty = 3,
    kFeatureFailed = 4,
    kSlanted = 5,
    kFaceDetected = 7,
    kFeatureUnusable = 8,
  };

  /// The most alike driver of a search.
  struct Match {
    int driver_id = -1;
    float similarity = 0.0f;
  };

  struct Registered {
    int driver_id;
    float feature[ASI_FACE_FEATURE_LENGTH];
  };

  void UpdateFeatureList(const fid_FEATURELIST& driver);
  void AddFacefeature(int driver_id, const float* values, size_t length);
  void TakeStartRequest();

  /// A Verdict, or the layer's error when a comparison failed and none matched.
  int IsInFaceDb(_FACE_FEATURE_INFO& face, float threshold, uint32_t frame_count, Match& best);
  int ActOn(int verdict, const Match& best, float threshold, uint64_t elapsed_ms);
  void LogOutcome(int severity, const char* outcome, const Match& best, float threshold,
                  uint64_t elapsed_ms) const;
  void Finish(Verdict verdict, const Match& match);
  void IndRecongData(Verdict verdict, const Match& match, bool with_picture);

  FaceTools& m_Tools;
  const DriverFrame& m_Frame;
  std::vector<Registered> m_FaceFeatureList;

  Mailbox<uint64_t> m_StartRequestMs;
  std::atomic<bool> m_Identifying{false};
  uint64_t m_IdentifyStartTime = 0;
  bool m_DetectReported = false;
  int m_TryCnt = 0;
};

}  // namespace zq::rpc
