// The exported entries of the driver camera: face features, head-pose calibration and switches.

#include <cmath>

#include "adas/layer.h"
#include "src/common/camera_crops.h"
#include "src/common/no_throw.h"
#include "src/pipeline/face_features.h"
#include "src/pipeline/layer.h"

namespace {

using qm::pipeline::Layer;

qm::detect::QmObjectDetectProcess& DriverDetector() {
  return Layer::Instance().detectors()[DATA_CHANNEL_DSM].settings();
}

}  // namespace

int QmGetYuvFaceFeature(int on) {
  if (!Layer::Instance().channel(DATA_CHANNEL_DSM).running()) return -1;
  return DriverDetector().SetFaceVerify(on != 0);
}

int QmGetJpgFaceFeature(const void* jpeg, int length, _FACE_FEATURE_INFO* out) {
  if (jpeg == nullptr || length < 1 || out == nullptr) return -1;
  return qm::NoThrow(__func__, [&] { return qm::pipeline::RegisterFace(jpeg, length, out); });
}

int QmGetFaceVerify(const float* feature1, const float* feature2, float* similarity) {
  if (feature1 == nullptr || feature2 == nullptr || similarity == nullptr) return -1;
  double square1 = 0;
  double square2 = 0;
  double product = 0;
  for (int i = 0; i < QM_FACE_FEATURE_LENGTH; ++i) {
    square1 += double{feature1[i]} * feature1[i];
    square2 += double{feature2[i]} * feature2[i];
    product += double{feature1[i]} * feature2[i];
  }
  const double lengths = std::sqrt(square1 * square2);
  *similarity = lengths > 0 ? static_cast<float>(product / lengths * 0.5 + 0.5) : 0;
  return 0;
}

int QmGetDsmCalibration(float* yaw, float* pitch) {
  return DriverDetector().GetDsmCalibration(yaw, pitch);
}

int QmSetDsmCalibration(float yaw, float pitch) {
  return DriverDetector().SetDsmCalibration(yaw, pitch);
}

int QmSetDsmCalibrationMode(int mode, float min_speed, float average_time, float third) {
  constexpr int kKeepPose = 1;
  return DriverDetector().SetDsmAutoCalibration(mode != kKeepPose, min_speed, average_time, third);
}

int QmSetDsmInstallType(int type) { return qm::QmSetDsmMode(type); }

int QmSetDsmBlurValue(int value) {
  constexpr int kLeast = 5, kMost = 35, kUsual = 15;
  if (value < kLeast || value > kMost) value = kUsual;
  QM_PRINT("iValue = %d\n", value);
  for (auto& detector : Layer::Instance().detectors()) detector.settings().SetDsmBlurValue(value);
  return 0;
}

int QmSetUsdBeltVaildDetect(int on) {
  return Layer::Instance().detectors()[DATA_CHANNEL_ADAS].settings().SetUseBeltVaild(on != 0);
}
