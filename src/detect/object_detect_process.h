#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "adas/layer_types.h"
#include "src/common/detect_data.h"
#include "src/detect/cabin_monitor.h"
#include "src/detect/camera_cover.h"
#include "src/detect/driver/registration_result.h"
#include "src/detect/inference.h"
#include "src/detect/traffic_sign_reader.h"
#include "src/detect/water_tank.h"

namespace qm::detect {

struct ChannelProfile;
class DriverMonitor;

/// The detection stage of one data channel: runs the networks of the channel's type on each frame,
/// and writes objects, masks and measurements into the detect-data area.
///
/// Set the paths, initialise, feed frames, release; then it may be initialised again. None of these
/// may overlap with another, or with a registration. The switches and the calibration calls may
/// come from any thread at any time. Unless stated, a call returns 0, or -1 for a null argument.
class QmObjectDetectProcess {
 public:
  QmObjectDetectProcess();
  ~QmObjectDetectProcess();

  // Model files, for the next initialisation.
  int QmSetModelPathName(const char* path);
  int QmSetTsrModelPathName(const char* path);
  int QmSetFaceLandMarksModelPathName(const char* path);
  int QmSetEyeLandMarksModelPathName(const char* path);
  int QmSetFaceVerificationModelPathName(const char* path);
  int QmSetDsmFaceDetectModelPathName(const char* path);
  int QmSetDsmSmokeDetectModelPathName(const char* path);
  int QmSetDsmCallDetectModelPathName(const char* path);
  int QmSetDsmBeltDetectModelPathName(const char* path);
  int QmSetPhoneDetectModelPathName(const char* path);
  int QmSetWaterModelPathName(const char* path);
  int QmSetWheelDetectModelPathName(const char* path);
  int QmSetBeltDetectModelPathName(const char* path);
  int QmSetHeadDetectModelPathName(const char* path);
  int QmSetFaceFeaturePathName(const char* path);
  /// The directory of the twelve head-pose files.
  int QmSetHeadPoseConfPathName(const char* path);

  // Switches that act at the next initialisation, and at every one after it.
  int SetBsdCarDetect(bool on);
  int SetFishBsdConfValue(float min_score);
  int SetDsmBlurValue(int value);

  // Switches that act at once. Initialisation turns the last two off.
  int SetUseBeltVaild(bool on);
  int SetFaceVerify(bool on);
  int SetPrintf(bool on);
  [[nodiscard]] bool GetFaceVerify() const;

  /// Loads the type's networks and takes its working frames; a missing model file is no failure.
  /// -1, holding nothing, on failure. The last three arguments are not used.
  int QmObjectDetectProcessInit(_DATA_CHANNEL_TYPE_ type, int channel,
                                const void* callback = nullptr, void* private_data = nullptr,
                                bool flag = true);
  /// Releases everything. Does nothing to a detector that is not initialised.
  int QmObjectDetectProcessUnInit();

  /// Analyses one frame, stamped in milliseconds, into an area that the worker has cleared and
  /// given the speed. Writes nothing while the detector is not initialised. The driver channel
  /// also returns -1 when it could not cut its window or the face out of the frame, and
  /// `kNetworkError` when its face detector failed.
  int QmProcessObjectDetectData(const _HD_VIDEO_FRAME* frame, DetectData* data);

  /// See `CameraCover`. The forward channel checks by itself whenever it detects nothing.
  int CheckCameraShield(const _HD_VIDEO_FRAME* frame, const DetectData* data);
  /// See `TrafficSignReader`.
  int TsrRecognize(const _HD_VIDEO_FRAME* frame, PostDetectionSegmentResults* results,
                   DetectData* data);

  // The driver channel. A feature has 512 values; angles are in degrees.

  /// Takes the feature and the unsigned head angles of the face in a picture. Returns a
  /// `RegistrationResult`. The last argument is not used.
  int DetectFaceFeature(const _HD_VIDEO_FRAME* picture, DetectData* data, float* feature,
                        float* yaw, float* pitch, bool flag = false);
  int QmCleanFaceDetectImage();
  /// Of the last frame; the angles without their signs.
  int GetFaceFeature(float* feature) const;
  int GetYawAndPitch(float* yaw, float* pitch) const;

  /// See `HeadBias`. The third value of the self-learning is not used.
  int GetDsmCalibration(float* yaw, float* pitch);
  int SetDsmCalibration(float yaw, float pitch);
  int SetDsmAutoCalibration(bool on, float min_speed_kmh, float window_s, float reserve);

  /// These two do nothing: frames are pushed, and calibration goes through `GetDsmCalibration`.
  static int ObjectDetectProcess() { return 0; }
  static int DsmCalibration(const _HD_VIDEO_FRAME* /*frame*/, const _QM_RECT* /*rect*/) {
    return 0;
  }

 private:
  bool LoadNetworks();
  bool InitDecoders();
  bool InitAnalysers();
  void DetectObjects(const _HD_VIDEO_FRAME& frame, DetectData& data);
  void DetectForward(const _HD_VIDEO_FRAME& frame, DetectData& data);
  void DetectHeads(const _HD_VIDEO_FRAME& frame, DetectData& data);

  const ChannelProfile* m_pProfile = nullptr;  ///< Null while nothing is held.
  bool m_bInitOk = false;
  std::string m_szFaceFeaturePathName;
  std::string m_szHeadPoseConfPathName;

  std::atomic<bool> m_bBsdCarStatus{BlindSpotOptions{}.detect_cars};
  std::atomic<float> m_fFishBsdConfValue{BlindSpotOptions{}.fisheye_min_score};
  std::atomic<int32_t> m_nBlurCompValue{kDefaultBlurCompValue};
  std::atomic<bool> m_bPrintf{false};

  Inference m_Inference;
  CameraCover m_Cover;
  TrafficSignReader m_Signs{m_Inference};
  CabinMonitor m_Cabin{m_Inference};
  WaterTank m_Water{m_Inference};
  const std::unique_ptr<DriverMonitor> m_pDriver;  ///< A pointer, to keep OpenCV out of here.
};

}  // namespace qm::detect
