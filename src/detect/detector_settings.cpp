// What the pipeline and the host set on a detector: paths, switches and the head-angle biases.

#include <cstring>

#include "src/common/print.h"
#include "src/detect/driver/driver_monitor.h"
#include "src/detect/object_detect_process.h"

namespace qm::detect {
namespace {

int SetModel(QmObjectDetectBase& network, const char* label, const char* path) {
  if (path != nullptr) QM_PRINT("%s=%s\n", label, path);
  return network.QmSetModelPathName(path);
}

int SetPath(std::string& field, const char* label, const char* path) {
  if (path == nullptr) return -1;
  field.assign(path, strnlen(path, kMaxPathLength));
  QM_PRINT("%s=%s\n", label, field.c_str());
  return 0;
}

}  // namespace

int QmObjectDetectProcess::QmSetModelPathName(const char* path) {
  return SetModel(m_Inference.m_ObjectDetect, "pModelPathName", path);
}

int QmObjectDetectProcess::QmSetTsrModelPathName(const char* path) {
  return SetModel(m_Inference.m_TsrDetect, "m_szTsrModelPathName", path);
}

int QmObjectDetectProcess::QmSetFaceLandMarksModelPathName(const char* path) {
  return SetModel(m_Inference.m_DsmFaceLandMarksDetect, "m_szFaceLandMarksModelPathName", path);
}

int QmObjectDetectProcess::QmSetEyeLandMarksModelPathName(const char* path) {
  return SetModel(m_Inference.m_DsmEyeLandMarksDetect, "m_szEyeLandMarksModelPathName", path);
}

int QmObjectDetectProcess::QmSetFaceVerificationModelPathName(const char* path) {
  return SetModel(m_Inference.m_DsmFaceVerificationDetect, "m_szFaceVerificationModelPathName",
                  path);
}

int QmObjectDetectProcess::QmSetDsmFaceDetectModelPathName(const char* path) {
  return SetModel(m_Inference.m_DsmFaceDetect, "m_szDsmFaceDetectModelPathName", path);
}

int QmObjectDetectProcess::QmSetDsmSmokeDetectModelPathName(const char* path) {
  return SetModel(m_Inference.m_DsmSmokeDetect, "m_szDsmSmokeDetectModelPathName", path);
}

int QmObjectDetectProcess::QmSetDsmCallDetectModelPathName(const char* path) {
  return SetModel(m_Inference.m_DsmCallDetect, "m_szDsmCallDetectModelPathName", path);
}

int QmObjectDetectProcess::QmSetDsmBeltDetectModelPathName(const char* path) {
  return SetModel(m_Inference.m_DsmBeltDetect, "m_szDsmBeltDetectModelPathName", path);
}

int QmObjectDetectProcess::QmSetPhoneDetectModelPathName(const char* path) {
  return SetModel(m_Inference.m_PhoneDetect, "m_szPhoneDetectModelPathName", path);
}

int QmObjectDetectProcess::QmSetWaterModelPathName(const char* path) {
  return SetModel(m_Inference.m_WaterDetect, "m_szWaterDetectModelPathName", path);
}

int QmObjectDetectProcess::QmSetWheelDetectModelPathName(const char* path) {
  return SetModel(m_Inference.m_WheelDetect, "m_szWheelDetectModelPathName", path);
}

int QmObjectDetectProcess::QmSetBeltDetectModelPathName(const char* path) {
  return SetModel(m_Inference.m_BeltDetect, "m_szBeltDetectModelPathName", path);
}

int QmObjectDetectProcess::QmSetHeadDetectModelPathName(const char* path) {
  if (path != nullptr) QM_DEBUG("m_szHeadDetectModelPathName=%s\n", path);
  return m_Inference.m_HeadDetect.QmSetModelPathName(path);
}

int QmObjectDetectProcess::QmSetFaceFeaturePathName(const char* path) {
  return SetPath(m_szFaceFeaturePathName, "m_szFaceFeaturePathName", path);
}

int QmObjectDetectProcess::QmSetHeadPoseConfPathName(const char* path) {
  return SetPath(m_szHeadPoseConfPathName, "m_szHeadPoseConfPathName", path);
}

int QmObjectDetectProcess::SetBsdCarDetect(bool on) {
  m_bBsdCarStatus = on;
  return 0;
}

int QmObjectDetectProcess::SetFishBsdConfValue(float min_score) {
  m_fFishBsdConfValue = min_score;
  return 0;
}

int QmObjectDetectProcess::SetDsmBlurValue(int value) {
  m_nBlurCompValue = value;
  return 0;
}

int QmObjectDetectProcess::SetUseBeltVaild(bool on) {
  m_Cabin.SetUseBeltVaild(on);
  return 0;
}

int QmObjectDetectProcess::SetPrintf(bool on) {
  m_bPrintf = on;
  return 0;
}

int QmObjectDetectProcess::SetFaceVerify(bool on) {
  m_pDriver->SetFaceVerify(on);
  return 0;
}

bool QmObjectDetectProcess::GetFaceVerify() const { return m_pDriver->GetFaceVerify(); }

int QmObjectDetectProcess::GetDsmCalibration(float* yaw, float* pitch) {
  return m_pDriver->bias().GetDsmCalibration(yaw, pitch);
}

int QmObjectDetectProcess::SetDsmCalibration(float yaw, float pitch) {
  return m_pDriver->bias().SetDsmCalibration(yaw, pitch);
}

int QmObjectDetectProcess::SetDsmAutoCalibration(bool on, float min_speed_kmh, float window_s,
                                                 float /*reserve*/) {
  return m_pDriver->bias().SetDsmAutoCalibration(on, min_speed_kmh, window_s);
}

}  // namespace qm::detect
