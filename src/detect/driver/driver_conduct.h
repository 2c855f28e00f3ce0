#pragma once

#include "src/detect/driver/driver_slots.h"
#include "src/detect/inference.h"
#include "src/detect/work_frame.h"

namespace qm::detect {

/// One frame of the driver channel.
struct DriverFrame {
  const _HD_VIDEO_FRAME& channel;  ///< As the worker gave it; stamped in milliseconds.
  /// The driver window; the same frame when prescaled; null when the window could not be cut.
  const _HD_VIDEO_FRAME* window_image;
  DriverWindow window;
};

/// Looks for a cigarette, a phone and the seat belt. Runs on the driver channel's worker thread.
class DriverConduct {
 public:
  explicit DriverConduct(Inference& inference) : m_Inference(inference) {}

  [[nodiscard]] bool Init();
  void UnInit();

  /// For a frame whose face was analysed, and so whose window was cut; `face` is in pixels of the
  /// driver window.
  void ProcessWithFace(const DriverFrame& frame, const _QM_RECT& face, DetectData& data);
  /// For any other frame: only the belt is looked for.
  void ProcessWithoutFace(const DriverFrame& frame, DetectData& data);

 private:
  const _HD_VIDEO_FRAME* CutWindow(const DriverFrame& frame, const DriverWindow& window);
  void FindHeldObject(DriverSlot slot, const DriverWindow& window, int64_t time_ms,
                      DetectData& data);
  /// Mode 1 only: the seat on the picture's left, at the height of `window`.
  void FindSecondSeatBelt(const DriverFrame& frame, const DriverWindow& window, DetectData& data);
  void FindBelt(DriverSlot slot, const DriverWindow& window, const _HD_VIDEO_FRAME& window_image,
                DetectData& data);

  Inference& m_Inference;
  WorkFrame m_stSmokeCallDmsDetectVFrame;
  WorkFrame m_stCallBeltCropVFrame;
  WorkFrame m_stBeltMidDmsDetectVFrame;  ///< Shrinking in two steps aliases less.
  WorkFrame m_stBeltDmsDetectVFrame;
  // Started afresh with the channel, as every stage is: what is fixed in the cab stays in view and
  // is judged again within the first 20 s.
  QmDmsFakeBoxDetector m_SmokeFakeBox;
  QmDmsFakeBoxDetector m_CallFakeBox;
};

}  // namespace qm::detect
