/*
 * Plays the algorithm layer for the tests: the C entries that the objects call store callbacks,
 * fed speeds and regions in the one global `layer` and answer with values that a test has put
 * there. Deliver takes the way back and calls a stored callback on the caller's own thread, as if
 * a worker had finished. An object must therefore have registered for its channel before a test
 * delivers to it.
 */
#include "tests/algo/fake_layer.h"

#include <cmath>
#include <numeric>

namespace test {

FakeLayer layer;

// A channel found in both maps gets its result through the fisheye callback alone; one found in
// neither makes at() throw std::out_of_range. `result` is a local copy, so the pointer handed on
// is good only until the callback returns.
void FakeLayer::Deliver(int channel, _ObjectTrackEventResult result) const {
  if (const auto fisheye = fisheye_callbacks.find(channel); fisheye != fisheye_callbacks.end()) {
    fisheye->second.func(channel, &result, nullptr, fisheye->second.user);
  } else {
    result_callbacks.at(channel).func(channel, &result, result_callbacks.at(channel).user);
  }
}

}  // namespace test

using test::layer;

int ZqSetAlgResultFuncCallbackFunc(int channel, QmAlgResultFunc func, void* user, unsigned) {
  // Stored even if the answer is a refusal, so a test can still deliver to an object that was
  // turned down.
  layer.result_callbacks[channel] = {func, user};
  return layer.registration_result;
}

int ZqSetFishUndistortOutFuncCallbackFunc(int channel, int, int, unsigned,
                                          QmFishUndistortOutFunc func, void* user) {
  layer.fisheye_callbacks[channel] = {func, user};
  return layer.registration_result;
}

int ZqSetAlgLaneLineFuncCallbackFunc(QmAlgLaneLineFunc func, void* user) {
  layer.lane_callback = {func, user};
  return layer.registration_result;
}

int ZqSetFaceFeatureFuncCallbackFunc(QmFaceFeatureFunc func, void* user) {
  layer.face_callback = {func, user};
  return layer.registration_result;
}

int zq::vehicle::FeedJudgedFrame(unsigned channel, const _HD_VIDEO_FRAME*,
                                 const _CarInfoInput* car_info, unsigned) {
  layer.fed_speeds[static_cast<int>(channel)].push_back(car_info->fVelocity);
  return 0;
}

int ZqGetYuvFaceFeatureFunc(int on) {
  layer.face_features_on = on != 0;
  return 0;
}

/// The cosine, moved to 0 ... 1; 0 for an empty feature.
int ZqGetFaceVerifyFunc(const float* a, const float* b, float* similarity, unsigned) {
  const auto dot = [](const float* u, const float* v) {
    // The start value 0.0 makes the sum a double; 0.0f would add up in float.
    return std::inner_product(u, u + QM_FACE_FEATURE_LENGTH, v, 0.0);
  };
  // Equal directions give 1, right angles 0.5 and opposite ones 0.
  const double norms = std::sqrt(dot(a, a) * dot(b, b));
  *similarity = norms > 0 ? static_cast<float>((1 + dot(a, b) / norms) / 2) : 0.0f;
  return 0;
}

int ZqGetDsmCalibrationFunc(float* yaw, float* pitch) {
  // On a refusal both angles keep what the caller had in them.
  if (layer.calibration_result == 0) {
    *yaw = 4.0f;
    *pitch = -2.0f;
  }
  return layer.calibration_result;
}

int ZqCameraCalibrationFunc(const _CameraCalibration*) { return layer.calibration_result; }

int ZqAutoCameraCalibrationFunc(const _CameraCalibration*) {
  ++layer.auto_calibrations;
  return layer.calibration_result;
}

int ZqGetSelfCalibrationStatusFunc() { return layer.self_calibration_status; }

int ZqGetVanishPointFunc(_CalibrationPoint* out) {
  *out = layer.vanishing_point;
  return 0;
}

int ZqSetVanishPointFunc(const _CalibrationPoint* point) {
  layer.vanishing_point = *point;
  return 0;
}

int QmSetBsdWarnRegion(const _BsdWarnRegion* region, int channel) {
  layer.regions[channel] = *region;
  return 0;
}

int ZqSetBsdWarnRegionFunc(const _BsdWarnRegion* region, int channel, int* done) {
  *done = 1;
  return QmSetBsdWarnRegion(region, channel);
}

int ZqSetOverBoardWarnRegionFunc(const _OverBoardWarnRegion* region) {
  layer.load_regions.push_back(*region);
  return 0;
}

int ZqGetEventWarnParamConfigFunc(_EventWarnParamConfig* out) {
  *out = layer.event_params;
  return 0;
}

int ZqSetEventWarnParamConfigFunc(const _EventWarnParamConfig*) { return 0; }
int ZqSetBsdFreeSpaceLimitFunc(int) { return 0; }
int ZqSetBsdConfFunc(const void*, int, int*) { return -1; }
int ZqGetJpgFaceFeatureFunc(const void*, int, _FACE_FEATURE_INFO*) { return -1; }
