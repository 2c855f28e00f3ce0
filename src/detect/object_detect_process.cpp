// A detector's life: loading, the work on each frame, and release.

#include "src/detect/object_detect_process.h"

#include <algorithm>
#include <cmath>

#include "src/common/print.h"
#include "src/detect/cargo_state.h"
#include "src/detect/channel_profile.h"
#include "src/detect/driver/driver_monitor.h"
#include "src/detect/object_conversion.h"

namespace qm::detect {

QmObjectDetectProcess::QmObjectDetectProcess()
    : m_pDriver(std::make_unique<DriverMonitor>(m_Inference)) {}

QmObjectDetectProcess::~QmObjectDetectProcess() = default;

int QmObjectDetectProcess::QmObjectDetectProcessInit(_DATA_CHANNEL_TYPE_ type, int /*channel*/,
                                                     const void* /*callback*/,
                                                     void* /*private_data*/, bool /*flag*/) {
  QmObjectDetectProcessUnInit();
  SetFaceVerify(false);
  SetPrintf(false);

  m_pProfile = FindChannelProfile(type);
  m_bInitOk = m_pProfile != nullptr && LoadNetworks() && InitDecoders() && InitAnalysers();
  if (m_bInitOk) return 0;
  QmObjectDetectProcessUnInit();
  return -1;
}

bool QmObjectDetectProcess::LoadNetworks() {
  for (const NetworkUse& use : m_pProfile->networks) {
    if ((m_Inference.*use.network).QmObjectDetectInit() != 0) {
      QM_PRINT("%s.QmObjectDetectInit\n", use.name);
      return false;
    }
    const bool is_main = use.network == &Inference::m_ObjectDetect;
    QM_PRINT("%s%s.QmObjectDetectInit ok\n", is_main ? "==" : "", use.name);
    if (is_main && m_pProfile->type != DATA_CHANNEL_TYPE_ADAS) {
      QM_PRINT("nDataChannelType not ADAS_DATA_CHANNEL\n");
    }
  }
  return true;
}

bool QmObjectDetectProcess::InitDecoders() {
  QmDaxPostProcess& main = m_Inference.m_PostProcess[kMainDecoder];
  main.DaxPostAlgoSetBsdDetectCarStatus(m_bBsdCarStatus);
  main.DaxPostAlgoSetFishBsdDetectConfValue(m_fFishBsdConfValue);

  QM_PRINT("before DAX_PostAlgoInit_npu\n");
  int status = 0;
  for (size_t slot = 0; slot < kDecoderSlots && status == 0; ++slot) {
    const std::optional<_CAMERA_ID>& id = m_pProfile->decoders[slot];
    if (id) status = m_Inference.m_PostProcess[slot].DaxPostAlgoInit(*id);
  }
  QM_PRINT("after DAX_PostAlgoInit_npu nRetStatus=%d\n", status);
  QM_PRINT(status == 0 ? "DAX_PostAlgoInit_npu ok\n" : "DAX_PostAlgoInit failure\n");
  return status == 0;
}

bool QmObjectDetectProcess::InitAnalysers() {
  const ImageSize main_size = m_pProfile->main_size;
  switch (m_pProfile->type) {
    case DATA_CHANNEL_TYPE_DSM:
      return m_pDriver->Init(m_szHeadPoseConfPathName, m_nBlurCompValue) && m_Cover.InitForDriver();
    case DATA_CHANNEL_TYPE_ADAS:
      return m_Signs.Init() && m_Cover.Init(main_size);
    case DATA_CHANNEL_TYPE_BELT:
      return m_Cabin.Init() && m_Cover.Init(main_size);
    case DATA_CHANNEL_TYPE_WATER:
      return m_Water.Init() && m_Cover.Init(main_size);
    default:
      return m_Cover.Init(main_size);
  }
}

int QmObjectDetectProcess::QmObjectDetectProcessUnInit() {
  if (m_pProfile == nullptr) return 0;
  m_bInitOk = false;
  QM_PRINT("m_nDataChannelType=%d\n", m_pProfile->type);

  for (const NetworkUse& use : m_pProfile->networks) {
    (m_Inference.*use.network).QmObjectDetectUnInit();
  }
  if (m_pProfile->type == DATA_CHANNEL_TYPE_DSM) m_pDriver->UnInit();
  m_Signs.UnInit();
  m_Cabin.UnInit();
  m_Water.UnInit();
  m_Cover.UnInit();
  for (QmDaxPostProcess& decoder : m_Inference.m_PostProcess) decoder.DaxPostAlgoUnInit();
  m_pProfile = nullptr;
  return 0;
}

int QmObjectDetectProcess::QmProcessObjectDetectData(const _HD_VIDEO_FRAME* frame,
                                                     DetectData* data) {
  if (frame == nullptr || data == nullptr) return -1;
  if (!m_bInitOk) return 0;
  data->tOutInfo.nFrameIndex = static_cast<uint32_t>(frame->count);
  data->tOutInfo.llTimeStamp = static_cast<int64_t>(frame->timestamp);

  QmObjectDetectBase& network = m_Inference.m_ObjectDetect;
  switch (m_pProfile->type) {
    case DATA_CHANNEL_TYPE_DSM:
      return m_pDriver->Process(*frame, *data);
    case DATA_CHANNEL_TYPE_ADAS:
      DetectForward(*frame, *data);
      break;
    case DATA_CHANNEL_TYPE_BELT:
      m_Cabin.Process(*frame, *data);
      break;
    case DATA_CHANNEL_TYPE_WATER:
      m_Water.Process(*frame, *data);
      break;
    case DATA_CHANNEL_TYPE_CARGO:
      CleanCargoDetectObject(*data);
      GetCargoResult(network.RunForFirstLayer(*frame), *data);
      break;
    case DATA_CHANNEL_TYPE_HEAD_BLUR:
      DetectHeads(*frame, *data);
      break;
    default:
      DetectObjects(*frame, *data);
      break;
  }
  return 0;
}

void QmObjectDetectProcess::DetectObjects(const _HD_VIDEO_FRAME& frame, DetectData& data) {
  PostDetectionSegmentResults& results =
      m_Inference.Detect(m_Inference.m_ObjectDetect, kMainDecoder, frame);
  ConvertDetectObjToTrackObj(results, data.tOutInfo.mDetectArrObj, m_pProfile->type);
  data.tOutInfo.nObjectNum = results.nDetectNum;
}

void QmObjectDetectProcess::DetectForward(const _HD_VIDEO_FRAME& frame, DetectData& data) {
  DetectObjects(frame, data);

  // Nobody else clears the planes, and an old frame's lane lines would pass for this one's.
  const PostDetectionSegmentResults& results = m_Inference.m_stPostResults;
  const size_t mask_bytes = std::min(results.mask_shape.bytes(), sizeof data.SegData);
  std::fill(std::copy_n(results.mask, mask_bytes, data.SegData), std::end(data.SegData), 0);

  if (results.nDetectNum == 0) m_Cover.Update(frame, data);
}

void QmObjectDetectProcess::DetectHeads(const _HD_VIDEO_FRAME& frame, DetectData& data) {
  // Nobody else clears the map, and a run that fails writes none: an old frame's heads would pass
  // for this one's.
  std::fill(std::begin(data.SegData), std::end(data.SegData), 0);
  QmObjectDetectBase& network = m_Inference.m_ObjectDetect;
  network.QmGetSegResult(network.Run(frame), data.SegData, sizeof data.SegData);
}

int QmObjectDetectProcess::CheckCameraShield(const _HD_VIDEO_FRAME* frame, const DetectData* data) {
  return m_Cover.CheckCameraShield(frame, data);
}

int QmObjectDetectProcess::TsrRecognize(const _HD_VIDEO_FRAME* frame,
                                        PostDetectionSegmentResults* results, DetectData* data) {
  return m_Signs.TsrRecognize(frame, results, data);
}

int QmObjectDetectProcess::DetectFaceFeature(const _HD_VIDEO_FRAME* picture, DetectData* data,
                                             float* feature, float* yaw, float* pitch,
                                             bool /*flag*/) {
  if (picture == nullptr || data == nullptr || feature == nullptr) return -1;
  if (!m_bInitOk || m_pProfile->type != DATA_CHANNEL_TYPE_DSM) return kNetworkError;
  const RegistrationResult result = m_pDriver->DetectFaceFeature(*picture, *data);
  GetYawAndPitch(yaw, pitch);
  if (result == kRegistered) GetFaceFeature(feature);
  return result;
}

int QmObjectDetectProcess::QmCleanFaceDetectImage() {
  m_pDriver->QmCleanFaceDetectImage();
  return 0;
}

int QmObjectDetectProcess::GetFaceFeature(float* feature) const {
  return m_pDriver->features().GetFaceFeature(feature);
}

int QmObjectDetectProcess::GetYawAndPitch(float* yaw, float* pitch) const {
  if (yaw == nullptr || pitch == nullptr) return -1;
  *yaw = std::abs(m_pDriver->angles().m_fYawDeg);
  *pitch = std::abs(m_pDriver->angles().m_fPitchDeg);
  return 0;
}

}  // namespace qm::detect
