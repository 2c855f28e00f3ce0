#include "src/detect/driver/driver_monitor.h"

#include <algorithm>

#include "src/common/device_config.h"
#include "src/common/print.h"
#include "src/detect/driver/face_box.h"
#include "src/detect/driver/face_images.h"

namespace qm::detect {
namespace {

constexpr float kAbsentScore = 0.01f;
constexpr int32_t kMinRegisteredWidthPx = 100;

float& Score(DetectData& data, DriverSlot slot) {
  return data.tOutInfo.mDetectArrObj[slot].fWeight;
}

void ReleaseAloud(WorkFrame& frame, const char* step) {
  QM_PRINT("before m_stDmsDetectVFrame.%s\n", step);
  frame.Release();
  QM_PRINT("after m_stDmsDetectVFrame.%s\n", step);
}

/// Makes the widest of `faces`, of which there is at least one, the only object; gives its width.
int32_t ListWidestFace(const PostDetectionSegmentResults& faces, DetectData& data) {
  const Detection& widest =
      *std::max_element(faces.begin(), faces.end(),
                        [](const auto& a, const auto& b) { return a.width() < b.width(); });
  data.tOutInfo.nObjectNum = 1;
  DetectObject& object = data.tOutInfo.mDetectArrObj[kFaceSlot];
  object.nClass = kFaceClass;
  object.fTop = widest.top;
  object.fLeft = widest.left;
  object.fRight = widest.right;
  object.fBottom = widest.bottom;
  return static_cast<int32_t>(widest.width());
}

RegistrationResult NetworkError(const char* network) {
  QM_PRINT("NPU_Forward %s error\n", network);
  return kNetworkError;
}

}  // namespace

bool DriverMonitor::Init(const std::string& head_pose_directory, int32_t blur_value) {
  m_DmsValid.QmDmsValidInit();
  m_DmsValid.QmValidSetDsmBlurCompValue(blur_value);
  m_Bias.Restart();
  m_llLastFrameMs.reset();
  m_llFrameStepMs = 0;
  m_EyeMeter.ForgetMaximum();
  m_Features.Reset();
  m_stFaceLandMarks = {};
  m_stEyeLandMarks = {};
  m_HeadPose.Load(head_pose_directory);

  QM_PRINT("before m_stDmsDetectVFrame.QmGetFrameBlkInfo\n");
  const bool has_window = m_stDmsDetectVFrame.Allocate(kDriverWindowSize);
  QM_PRINT("after m_stDmsDetectVFrame.QmGetFrameBlkInfo\n");
  return has_window && m_stFaceDetectDmsDetectVFrame.Allocate(kFaceDetectorSize) &&
         m_stFaceLandMarksDmsDetectVFrame.Allocate(kFaceImageSize) &&
         m_stEyeDmsDetectVFrame.Allocate(kEyeStripSize) &&
         m_stFaceVerificationDmsDetectVFrame.Allocate(kAlignedFaceSize) && m_Conduct.Init();
}

void DriverMonitor::UnInit() {
  m_DmsValid.QmDmsValidUnInit();
  ReleaseAloud(m_stDmsDetectVFrame, "QmReleaseFrameBlkInfo");
  ReleaseAloud(m_stFaceDetectDmsDetectVFrame, "m_stFaceDetectDmsDetectVFrame");
  ReleaseAloud(m_stFaceLandMarksDmsDetectVFrame, "m_stFaceLandMarksDmsDetectVFrame");
  ReleaseAloud(m_stFaceVerificationDmsDetectVFrame, "m_stFaceVerificationDmsDetectVFrame");
  m_stEyeDmsDetectVFrame.Release();
  m_Conduct.UnInit();
  m_HeadPose.Release();
}

int DriverMonitor::Process(const _HD_VIDEO_FRAME& frame, DetectData& data) {
  const auto time_ms = static_cast<int64_t>(frame.timestamp);
  m_llFrameStepMs = m_llLastFrameMs ? std::max<int64_t>(time_ms - *m_llLastFrameMs, 0) : 0;
  m_llLastFrameMs = time_ms;
  m_Angles = {};
  m_nDsmFlags = 0;
  CleanDetectObject(data);

  const DriverWindow window = DriverWindow::Current();
  const _HD_VIDEO_FRAME* window_image = CutWindow(frame, window, !window.is_prescaled());
  const DriverFrame input{frame, window_image, window};
  if (window_image == nullptr || !m_stFaceDetectDmsDetectVFrame.Resize(*window_image)) {
    // The face detector cannot look, so the driver is neither seen nor missed; the belts are
    // still looked for in whatever pictures this frame gives them.
    m_Conduct.ProcessWithoutFace(input, data);
    data.fMaxEyeOpen = m_EyeMeter.max_opening();
    data.nDsmFlags = m_nDsmFlags;
    return -1;
  }

  if (DetectFaces() == Answer::kFailed) return kNetworkError;
  PostDetectionSegmentResults& faces = m_Inference.m_stPostResults;
  const std::optional<_QM_RECT> face = FindFaceRect(faces, window);
  if (face) {
    m_stFaceRect = *face;
    ConvertFaceDetections(faces, data.tOutInfo.mDetectArrObj, window);
  } else {
    ExplainMissingFace(data);
  }

  const bool cropped = face && CropFace(frame, window);
  if (cropped) {
    AnalyseFace(window, data);
    m_Conduct.ProcessWithFace(input, m_stFaceRect, data);
  } else {
    m_Conduct.ProcessWithoutFace(input, data);
  }
  data.fMaxEyeOpen = m_EyeMeter.max_opening();
  data.nDsmFlags = m_nDsmFlags;
  return face && !cropped ? -1 : 0;
}

RegistrationResult DriverMonitor::DetectFaceFeature(const _HD_VIDEO_FRAME& picture,
                                                    DetectData& data) {
  m_Angles = {};
  const DriverWindow window = DriverWindow::Current();
  const bool is_whole = picture.width == kCameraWidth && picture.height == kCameraHeight;
  const _HD_VIDEO_FRAME* window_image = PrepareFaceDetectorInput(picture, window, is_whole);
  if (window_image == nullptr) return kNoUsableFace;

  if (DetectFaces() != Answer::kGiven) return NetworkError("m_stFaceDetectNetNpuParam");
  PostDetectionSegmentResults& faces = m_Inference.m_stPostResults;
  const std::optional<_QM_RECT> face = FindFaceRect(faces, window);
  if (!face) return kNoUsableFace;
  m_stFaceRect = *face;

  const int32_t width = ListWidestFace(faces, data);
  QM_PRINT("nMaxWidth=%d\n", width);
  if (width < kMinRegisteredWidthPx) {
    QM_PRINT("nMaxWidth < 100\n");
    return kFaceTooSmall;
  }

  if (!CropFace(*window_image, window)) return kNoUsableFace;
  if (!GetFaceLandMarks(data)) return NetworkError("m_stFaceLandMarksNetNpuParam");
  MeasureHeadPose();
  if (!ExtractFeature()) return NetworkError("m_stFaceVerificationNetNpuParam");
  SetCapturePic(0);
  return kRegistered;
}

// The image of the driver window: `frame` itself, or cut from it. Null when it cannot be cut.
const _HD_VIDEO_FRAME* DriverMonitor::CutWindow(const _HD_VIDEO_FRAME& frame,
                                                const DriverWindow& window, bool cut_window) {
  if (!cut_window) return &frame;
  return m_stDmsDetectVFrame.Crop(frame, window.x, window.y) ? m_stDmsDetectVFrame.get() : nullptr;
}

// Gives the image of the driver window that the input was scaled from; null on failure.
const _HD_VIDEO_FRAME* DriverMonitor::PrepareFaceDetectorInput(const _HD_VIDEO_FRAME& frame,
                                                               const DriverWindow& window,
                                                               bool cut_window) {
  const _HD_VIDEO_FRAME* window_image = CutWindow(frame, window, cut_window);
  if (window_image == nullptr || !m_stFaceDetectDmsDetectVFrame.Resize(*window_image)) {
    return nullptr;
  }
  return window_image;
}

// Leaves the faces, if any, in the inference's results.
DriverMonitor::Answer DriverMonitor::DetectFaces() {
  LayerList outputs;
  const int run =
      m_Inference.m_DsmFaceDetect.QmDetectObject(m_stFaceDetectDmsDetectVFrame.get(), &outputs);
  QmDaxPostProcess& decoder = m_Inference.m_PostProcess[kMainDecoder];
  if (decoder.DaxPostAlgoProcess(outputs, &m_Inference.m_stPostResults) == 0) return Answer::kGiven;
  return run == 0 ? Answer::kNoModel : Answer::kFailed;
}

bool DriverMonitor::CropFace(const _HD_VIDEO_FRAME& source, const DriverWindow& window) {
  return GetFaceLandMarksImage(&source, m_stFaceLandMarksDmsDetectVFrame.get(), m_stFaceRect,
                               window) == 0;
}

void DriverMonitor::AnalyseFace(const DriverWindow& window, DetectData& data) {
  if (!GetFaceLandMarks(data)) {
    m_Features.ForgetFace();
    return;
  }
  ConvertFaceLandMarks(FaceLandmarks::kCount, m_stFaceLandMarks.points.data(), data.stFaceLandMarks,
                       m_stFaceRect, window);
  FindEyeLandMarks();
  HeadPoseProcess(data);
  FacialExpressionProcess(data);
  if (m_bFaceVerify) ExtractFeature();
}

// The driver counts as absent only when the picture is good enough to have shown a face.
void DriverMonitor::ExplainMissingFace(DetectData& data) {
  const uint32_t faults = m_DmsValid.QmBlurnessEst(
      m_stFaceDetectDmsDetectVFrame.luma(), kFaceDetectorSize.width, kFaceDetectorSize.height);
  const bool covered = (faults & kImageBlurred) != 0;
  if (!covered) m_nDsmFlags |= faults;
  Score(data, kCoverSlot) = covered ? 1.0f : 0.0f;
  Score(data, kFaceSlot) = faults != 0 ? 1.0f : kAbsentScore;
}

// Runs the landmark network on the face image; false when it gives no heatmaps.
bool DriverMonitor::GetFaceLandMarks(DetectData& data) {
  QmObjectDetectBase& network = m_Inference.m_DsmFaceLandMarksDetect;
  const LayerList outputs = network.Run(*m_stFaceLandMarksDmsDetectVFrame);
  if (!ReadFaceHeatmaps(network.ReadLayer(outputs, 0), m_stFaceLandMarks)) return false;
  data.nFaceLandMarkNum = FaceLandmarks::kCount;

  // Behind the heatmaps, the last two layers say whether eyes and mouth are hidden.
  const auto read_score = [&](size_t from_end, size_t value, DriverSlot slot) {
    if (outputs.count <= from_end) return;
    const Tensor layer = network.ReadLayer(outputs, outputs.count - from_end);
    if (layer.size() <= value) return;
    data.tOutInfo.mDetectArrObj[slot].nClass = static_cast<int16_t>(slot + 1);
    Score(data, slot) = layer.data[value];
  };
  read_score(2, 1, kEyesMaskedSlot);
  read_score(1, 0, kMouthMaskedSlot);
  return true;
}

void DriverMonitor::FindEyeLandMarks() {
  AlignEyeLandMarksImage(m_stFaceLandMarks, m_stFaceLandMarksDmsDetectVFrame.get(),
                         m_stEyeDmsDetectVFrame.get());
  // Points that the network does not give then coincide, and so measure nothing.
  m_stEyeLandMarks.points = {};
  GetEyeLandMarks(m_Inference.m_DsmEyeLandMarksDetect.RunForFirstLayer(*m_stEyeDmsDetectVFrame),
                  m_stEyeLandMarks);
}

// False, with angles of 0, when the landmarks give no pose.
bool DriverMonitor::MeasureHeadPose() {
  m_nDsmFlags |= m_DmsValid.QmValidFaceLandMark(m_stFaceLandMarks);
  const std::optional<HeadAngles> angles = m_HeadPose.Estimate(m_stFaceLandMarks);
  m_Angles = angles.value_or(HeadAngles{});
  if (angles) {
    m_Bias.CaptureIfRequested(*angles);
  } else {
    m_nDsmFlags |= kLandmarksWeak;
  }
  return angles.has_value();
}

void DriverMonitor::HeadPoseProcess(DetectData& data) {
  if (MeasureHeadPose()) m_Bias.AutoCalibrationDegree(data.fSpeed, m_Angles, m_llFrameStepMs);
  m_nDsmFlags |= m_DmsValid.QmValidFacePos(m_Angles.m_fYawDeg, m_Angles.m_fPitchDeg);
  if ((m_nDsmFlags & kLandmarksWeak) == 0) {
    WriteHeadAngles(m_Angles, GetCapturePic() == 1 ? HeadAngles{} : m_Bias.Get(), data);
  }
  if (IsAtBorder(m_stFaceRect)) {
    Score(data, kAtBorderSlot) = 1.0f;
    m_nDsmFlags |= kFaceAtBorder;
  }
}

void DriverMonitor::FacialExpressionProcess(DetectData& data) {
  const bool eyes_trusted = (m_nDsmFlags & (kLandmarksWeak | kEyesUncertain | kFaceAtBorder)) == 0;
  Score(data, kEyeOpeningSlot) =
      m_EyeMeter.Update(m_stEyeLandMarks, m_Angles, eyes_trusted).value_or(1.0f);
  if ((m_nDsmFlags & kLandmarksWeak) == 0 && ShowsMouth(m_stFaceRect)) {
    Score(data, kMouthOpeningSlot) = MeasureMouth(m_stFaceLandMarks, m_Angles).value_or(0.0f);
  }
}

bool DriverMonitor::ExtractFeature() {
  AlignLandMarksImage(m_stFaceLandMarks, m_stFaceLandMarksDmsDetectVFrame.get(),
                      m_stFaceVerificationDmsDetectVFrame.get());
  return m_Features.GetFaceVerificationFeature(
      m_Inference.m_DsmFaceVerificationDetect.RunForFirstLayer(
          *m_stFaceVerificationDmsDetectVFrame));
}

}  // namespace qm::detect
