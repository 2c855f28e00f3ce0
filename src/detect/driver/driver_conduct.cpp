#include "src/detect/driver/driver_conduct.h"

#include <algorithm>

namespace qm::detect {
namespace {

constexpr ImageSize kSmokeCallSize{384, 256};
constexpr ImageSize kBeltMidSize{320, 180};
constexpr ImageSize kBeltSize{96, 64};

}  // namespace

bool DriverConduct::Init() {
  m_SmokeFakeBox.QmDmsFakeBoxDetectorInit();
  m_CallFakeBox.QmDmsFakeBoxDetectorInit();
  return m_stSmokeCallDmsDetectVFrame.Allocate(kSmokeCallSize) &&
         m_stCallBeltCropVFrame.Allocate(kDriverWindowSize) &&
         m_stBeltMidDmsDetectVFrame.Allocate(kBeltMidSize) &&
         m_stBeltDmsDetectVFrame.Allocate(kBeltSize);
}

void DriverConduct::UnInit() {
  m_stSmokeCallDmsDetectVFrame.Release();
  m_stCallBeltCropVFrame.Release();
  m_stBeltMidDmsDetectVFrame.Release();
  m_stBeltDmsDetectVFrame.Release();
}

void DriverConduct::ProcessWithFace(const DriverFrame& frame, const _QM_RECT& face,
                                    DetectData& data) {
  // A crop or scale that fails leaves its frame as it was: only the networks that read it wait.
  const auto time_ms = static_cast<int64_t>(frame.channel.timestamp);
  const bool window_scaled = m_stSmokeCallDmsDetectVFrame.Resize(*frame.window_image);
  if (window_scaled) FindHeldObject(kSmokeSlot, frame.window, time_ms, data);

  // Phone and belt lie below the top of the face, so the window follows it down where it can.
  const DriverWindow lowered = frame.window.MovedTo(
      frame.window.x, std::clamp(face.y, 0, kCameraHeight - kDriverWindowSize.height));
  if (const _HD_VIDEO_FRAME* image = CutWindow(frame, lowered)) {
    // A prescaled window does not move, so the phone is looked for in the smoking image.
    if (lowered.is_prescaled() ? window_scaled : m_stSmokeCallDmsDetectVFrame.Resize(*image)) {
      FindHeldObject(kCallSlot, lowered, time_ms, data);
    }
    FindBelt(kBeltSlot, lowered, *image, data);
  }
  FindSecondSeatBelt(frame, lowered, data);
}

void DriverConduct::ProcessWithoutFace(const DriverFrame& frame, DetectData& data) {
  if (frame.window_image != nullptr) FindBelt(kBeltSlot, frame.window, *frame.window_image, data);
  FindSecondSeatBelt(frame, frame.window, data);
}

// Null when the window cannot be cut.
const _HD_VIDEO_FRAME* DriverConduct::CutWindow(const DriverFrame& frame,
                                                const DriverWindow& window) {
  if (window.is_prescaled()) return &frame.channel;
  const bool cut = m_stCallBeltCropVFrame.Crop(frame.channel, window.x, window.y);
  return cut ? m_stCallBeltCropVFrame.get() : nullptr;
}

void DriverConduct::FindHeldObject(DriverSlot slot, const DriverWindow& window, int64_t time_ms,
                                   DetectData& data) {
  const bool smoke = slot == kSmokeSlot;
  const PostDetectionSegmentResults& results = m_Inference.Detect(
      smoke ? m_Inference.m_DsmSmokeDetect : m_Inference.m_DsmCallDetect,
      smoke ? kDriverSmokeDecoder : kDriverCallDecoder, *m_stSmokeCallDmsDetectVFrame);
  ConvertDetectDsmObjToTrackObj(results, data.tOutInfo.mDetectArrObj, slot,
                                window.View(kSmokeCallSize),
                                smoke ? &m_SmokeFakeBox : &m_CallFakeBox, time_ms);
}

void DriverConduct::FindSecondSeatBelt(const DriverFrame& frame, const DriverWindow& window,
                                       DetectData& data) {
  if (!window.has_second_seat()) return;
  const DriverWindow second_seat = window.MovedTo(0, window.y);
  if (const _HD_VIDEO_FRAME* image = CutWindow(frame, second_seat)) {
    FindBelt(kCoverSlot, second_seat, *image, data);
  }
}

void DriverConduct::FindBelt(DriverSlot slot, const DriverWindow& window,
                             const _HD_VIDEO_FRAME& window_image, DetectData& data) {
  if (!m_stBeltMidDmsDetectVFrame.Resize(window_image) ||
      !m_stBeltDmsDetectVFrame.Resize(*m_stBeltMidDmsDetectVFrame)) {
    return;
  }
  const PostDetectionSegmentResults& results =
      m_Inference.Detect(m_Inference.m_DsmBeltDetect, kDriverBeltDecoder, *m_stBeltDmsDetectVFrame);
  ConvertDetectDsmObjToTrackObj(results, data.tOutInfo.mDetectArrObj, slot, window.View(kBeltSize));
}

}  // namespace qm::detect
