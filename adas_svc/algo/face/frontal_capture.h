#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "adas_svc/algo/face/driver_frame.h"
#include "adas_svc/algo/face/face_sample.h"
#include "adas_svc/algo/face/face_tools.h"
#include "adas_svc/algo/face/mailbox.h"
#include "adas_svc/base/multi_time_up.h"

namespace zq::rpc {

/// Looks at the driver once a second for as long as the host asks, and sends it the picture in
/// which the face was most frontal.
/// Start and IsRunning may be called from any thread, the rest on the algorithm manager's.
class FrontalCapture {
 public:
  FrontalCapture(FaceTools& tools, DriverFrame& frame);

  /// Starts a capture, or restarts the running one.
  void Start(uint8_t duration_s);
  [[nodiscard]] bool IsRunning() const { return m_FrontalCapturing || m_Request.HasValue(); }

  /// The step at the start of every cycle; true when it is time to look at a feature.
  [[nodiscard]] bool IsProccessFrontalCapture();

  /// Takes every feature; keeps the current frame when its face is the best so far.
  void CompareFaceFrontalLevel(FaceSample& sample);

  /// The step at the end of a cycle without a tick, once that cycle's feature has been taken.
  /// When the layer has answered none of the first requests, it sends the newest frame: after
  /// the first `duration_s` - 5 ticks of a capture longer than 5 s, else after all of them, but
  /// never before the first request has had a whole tick. When the time is up and the layer has
  /// left the last request unanswered for a tick, it sends the best frame so far.
  /// A request is answered in the cycle after it or a few later, so judging in the cycle of a
  /// tick would miss an answer in time.
  void GiveUpIfUnanswered();

 private:
  struct Request {
    uint8_t duration_s = 0;
    uint64_t start_ms = 0;
  };

  void TakeRequest();
  [[nodiscard]] bool HasWaitedInVain() const;
  /// The time is up, and the next request would have been due.
  [[nodiscard]] bool IsLastRequestOverdue() const;
  [[nodiscard]] bool IsGoodEnough() const;
  void KeepFrame();
  void Finish();

  FaceTools& m_Tools;
  DriverFrame& m_Frame;
  Mailbox<Request> m_Request;
  std::atomic<bool> m_FrontalCapturing{false};
  CMultiTimeUp m_TimeUp;

  Request m_Running;
  uint8_t m_SecondsLeft = 0;
  int m_CaptureTickCnt = 0;
  int m_TimerExpiries = 0;  ///< Ticks, and the expiries after the last one.
  bool m_CaptureResponded = false;
  uint8_t m_BestQuality = 0;
  std::optional<LumaPicture> m_Best;  ///< Made at the first capture; most vehicles never need it.
  bool m_HasBest = false;             ///< `m_Best` is a frame of the running capture.
  uint32_t m_IdleCalls = 0;
  bool m_MayGiveUp = false;  ///< This cycle had no tick, so it may end a capture left unanswered.
};

}  // namespace zq::rpc
