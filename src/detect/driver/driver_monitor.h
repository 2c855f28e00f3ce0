#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "src/detect/driver/dms_valid.h"
#include "src/detect/driver/driver_conduct.h"
#include "src/detect/driver/face_feature.h"
#include "src/detect/driver/facial_expression.h"
#include "src/detect/driver/head_bias.h"
#include "src/detect/driver/head_pose.h"
#include "src/detect/driver/registration_result.h"

namespace qm::detect {

/// Analyses the driver camera: finds the face and its landmarks, measures head pose, eyes and
/// mouth, takes the face's feature, and has `DriverConduct` look at the rest.
///
/// Frames run on the channel's worker thread, registrations on their caller's. Both use the same
/// networks and frames, so they must not overlap.
class DriverMonitor {
 public:
  explicit DriverMonitor(Inference& inference) : m_Inference(inference), m_Conduct(inference) {}

  [[nodiscard]] bool Init(const std::string& head_pose_directory, int32_t blur_value);
  void UnInit();

  /// Fills the `DriverSlot`s, the landmarks and the flags of `data`. -1 when the window, or a face
  /// that was found, could not be cut out of the frame or scaled for its network; `kNetworkError`
  /// when the face detector failed.
  int Process(const _HD_VIDEO_FRAME& frame, DetectData& data);

  /// Finds the face in a single picture, a driver window or a whole camera picture, and takes its
  /// angles and feature. Object 0 of `data` gets the face's box in pixels of the window.
  RegistrationResult DetectFaceFeature(const _HD_VIDEO_FRAME& picture, DetectData& data);

  void QmCleanFaceDetectImage() { m_stFaceDetectDmsDetectVFrame.ClearLuma(); }

  /// Of the last frame or picture.
  [[nodiscard]] const HeadAngles& angles() const { return m_Angles; }
  [[nodiscard]] FaceFeatures& features() { return m_Features; }

  // Any thread.
  [[nodiscard]] HeadBias& bias() { return m_Bias; }
  void SetFaceVerify(bool on) { m_bFaceVerify = on; }
  [[nodiscard]] bool GetFaceVerify() const { return m_bFaceVerify; }

 private:
  enum class Answer { kGiven, kNoModel, kFailed };

  const _HD_VIDEO_FRAME* CutWindow(const _HD_VIDEO_FRAME& frame, const DriverWindow& window,
                                   bool cut_window);
  const _HD_VIDEO_FRAME* PrepareFaceDetectorInput(const _HD_VIDEO_FRAME& frame,
                                                  const DriverWindow& window, bool cut_window);
  Answer DetectFaces();
  bool CropFace(const _HD_VIDEO_FRAME& source, const DriverWindow& window);
  void AnalyseFace(const DriverWindow& window, DetectData& data);
  void ExplainMissingFace(DetectData& data);
  bool GetFaceLandMarks(DetectData& data);
  void FindEyeLandMarks();
  bool MeasureHeadPose();
  void HeadPoseProcess(DetectData& data);
  void FacialExpressionProcess(DetectData& data);
  bool ExtractFeature();

  Inference& m_Inference;
  DriverConduct m_Conduct;

  WorkFrame m_stDmsDetectVFrame;  ///< The driver window, when it is cut from a whole picture.
  WorkFrame m_stFaceDetectDmsDetectVFrame;
  WorkFrame m_stFaceLandMarksDmsDetectVFrame;
  WorkFrame m_stEyeDmsDetectVFrame;
  WorkFrame m_stFaceVerificationDmsDetectVFrame;

  // The current face.
  _QM_RECT m_stFaceRect{};
  FaceLandmarks m_stFaceLandMarks;
  EyeLandmarks m_stEyeLandMarks;
  HeadAngles m_Angles;
  uint32_t m_nDsmFlags = 0;
  // The channel's time, ms: of the previous frame (none before the first), and since it.
  std::optional<int64_t> m_llLastFrameMs;
  int64_t m_llFrameStepMs = 0;

  QmDmsValid m_DmsValid;
  HeadPoseEstimator m_HeadPose;
  HeadBias m_Bias;
  EyeMeter m_EyeMeter;
  FaceFeatures m_Features;
  std::atomic<bool> m_bFaceVerify{false};
};

}  // namespace qm::detect
