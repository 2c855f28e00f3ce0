// The forms of the layer's entries that the service calls.

#include <array>
#include <atomic>
#include <cstring>

#include "adas/layer.h"
#include "platform/log.h"
#include "src/common/text.h"
#include "src/pipeline/entries/start_flags.h"

// Null unless the loading process defines them.
extern "C" {
// Being weak, these link even without a definition, and their address is then null. Callers must
// test the address before the call.
ADAS_API __attribute__((weak)) int QmGetDsmCropRegion(void* region);
ADAS_API __attribute__((weak)) int QmSetDsmCropPosition(int x, int y);
}

namespace {

// Providers 3 and 7 leave their channels to this layer, though not their frames.
bool ManagesChannelsHere(unsigned algorithm_id) {
  // Used for channel teardown, result callbacks and blind-spot calibration. Detection itself
  // compares with QM_ALGORITHM_ID alone, because it would need the frames.
  return algorithm_id == QM_ALGORITHM_ID || algorithm_id == 3 || algorithm_id == 7;
}

// Providers 11 and 13 compare faces themselves.
bool VerifiesFacesItself(unsigned algorithm_id) { return algorithm_id == 11 || algorithm_id == 13; }

}  // namespace

// The switches are required, as they decide which channels start; init_params is optional.
int ZqObjectEventDetectInitFunc(const _ObjectEventDetectConfig* config,
                                const _AlgoSwitchParms* switches,
                                const CVemla_tagAlgoInitParam* init_params) {
  if (switches == nullptr) return -1;
  // Without init_params every property is zero. Misconduct then goes to the belt channel, load to
  // overboard, the front corners to their normal cameras, and no passenger channel starts.
  const auto functions = init_params != nullptr ? *init_params : CVemla_tagAlgoInitParam{};
  return QmObjectEventDetectInit(config, qm::pipeline::StartFlagsFor(*switches, functions));
}

// A frame sent under another provider's id is logged and refused with -1, even for ids 3 and 7,
// whose channels can be managed here.
int ZqObjectEventDetectFunc(unsigned channel, const _HD_VIDEO_FRAME* frame,
                            const _CarInfoInput* car_info, unsigned algorithm_id) {
  if (algorithm_id == QM_ALGORITHM_ID) return QmObjectEventDetect(channel, frame, car_info);
  ZQ_LOG_ERROR("Wrong aid:%d,%d,%d,%d", algorithm_id, frame != nullptr, car_info != nullptr,
               channel);
  return -1;
}

int ZqObjectEventDetectChannelUnInitFunc(int channel, unsigned algorithm_id) {
  if (ManagesChannelsHere(algorithm_id)) return QmObjectEventDetectChannelUnInit(channel);
  ZQ_LOG_ERROR("Wrong aid:%d,%d", algorithm_id, channel);
  return -1;
}

// The result is held so that the log line comes after the teardown has finished.
int ZqObjectEventDetectUnInitFunc() {
  const int result = QmObjectEventDetectUnInit();
  ZQ_LOG_DETAIL("AlgoMng:Detect uninit qm done");
  return result;
}

// Ids other than the layer's own, 3 and 7 get -1 and their callback is not registered. The log
// shows only whether the pointers were set.
int ZqSetAlgResultFuncCallbackFunc(int channel, QmAlgResultFunc callback, void* user,
                                   unsigned algorithm_id) {
  if (ManagesChannelsHere(algorithm_id)) return QmSetAlgResultFuncCallback(channel, callback, user);
  ZQ_LOG_ERROR("Wrong aid:%d,%d,%d,%d", algorithm_id, channel, callback != nullptr,
               user != nullptr);
  return -1;
}

// The water mark arguments are only logged; the layer receives the channel, the undistort switch,
// the callback and its user pointer.
int ZqSetFishUndistortOutFuncCallbackFunc(int channel, int undistort, int box_water_mark,
                                          unsigned water_mark_color,
                                          QmFishUndistortOutFunc callback, void* user) {
  ZQ_LOG_DETAIL("DoBoxWaterMark=%d,WaterMarkColor=%u", box_water_mark, water_mark_color);
  const int result = QmSetFishUndistortOutFuncCallback(channel, undistort, callback, user);
  ZQ_LOG_DETAIL("bDoUndistortRectify=%d,result=%d", undistort, result);
  return result;
}

// For ids 11 and 13 the answer is 0 with similarity left unwritten, so a caller must not read a
// score from it. Any other foreign id gives -1.
int ZqGetFaceVerifyFunc(const float* feature1, const float* feature2, float* similarity,
                        unsigned algorithm_id) {
  if (algorithm_id == QM_ALGORITHM_ID) return QmGetFaceVerify(feature1, feature2, similarity);
  return VerifiesFacesItself(algorithm_id) ? 0 : -1;
}

// out is written only through QmBsdCalibration; with a foreign id it keeps its old content and the
// result is -1.
int ZqBsdCalibrationFunc(int camera, _CameraCalibration* installation,
                         const _CalibrationPoint* vanishing, const _BsdWarnDistance* distances,
                         _BsdWarnRegion* out, unsigned algorithm_id) {
  if (ManagesChannelsHere(algorithm_id)) {
    return QmBsdCalibration(camera, installation, vanishing, distances, out);
  }
  ZQ_LOG_ERROR("Wrong aid:%d. %d,%p,%p,%p,%d", algorithm_id, camera, installation, vanishing,
               distances, out != nullptr);
  return -1;
}

int ZqSetBsdWarnRegionFunc(const _BsdWarnRegion* region, int channel, int* done) {
  // Set to 1 before the region is handed over, so it says that this layer took the request.
  // Whether the region was accepted is in the return value.
  if (done != nullptr) *done = 1;
  return QmSetBsdWarnRegion(region, channel);
}

// No provider here takes this configuration: done becomes 0, the pointer is logged without being
// read, and the result is -1.
int ZqSetBsdConfFunc(const void* bsd_conf, int channel, int* done) {
  if (done != nullptr) *done = 0;
  ZQ_LOG_ERROR("Wrong aid:BsdConf=%p,nDataChannel=%d", bsd_conf, channel);
  return -1;
}

// The first accepted call writes the version at the start of out; later calls append it to the
// text already there. With "ab" in out and a length of 20, a later call writes from index 2 with
// 18 characters of room. The terminator goes to out[length], so the buffer needs length + 1 bytes.
int ZqGetAlglibVersionFunc(char* out, int length) {
  static std::atomic<bool> asked_before{false};
  // Fetched once, on the first call, and reused; the language makes this initialisation
  // thread-safe. The 16 characters hold the ten bytes that QmGetAlglibVersion writes.
  static const auto version = [] {
    std::array<char, 16> text{};
    QmGetAlglibVersion(text.data());
    return text;
  }();
  if (out == nullptr || length < 0) return -1;

  const auto size = static_cast<size_t>(length);
  // The exchange lets exactly one caller be first, even with several threads. It comes after the
  // argument check, so a refused call does not use up the first turn.
  const bool first = !asked_before.exchange(true);
  // On the first call out may hold no valid text, so it is not scanned. Later the scan stops at
  // size even if no terminator is found.
  const size_t used = first ? 0 : strnlen(out, size);
  qm::CopyText(version.data(), out + used, size - used);
  out[size] = '\0';
  if (first) ZQ_LOG_DETAIL("Frt=%s", out);
  return 0;
}

int ZqSetUsdBeltVaildDetect(int on) {
  ZQ_LOG_DETAIL("Test: bSupport: %u", on);
  return QmSetUsdBeltVaildDetect(on);
}

int ZqSetBsdCarDetect(int on) {
  ZQ_LOG_DETAIL("Test: bSupport: %u", on);
  return QmSetBsdCarDetect(on);
}

// Nothing is changed for any type, yet the result is 0, so a caller cannot tell from it that the
// type had no effect.
int ZqSetAdasCrossWalkType(int type) {
  ZQ_LOG_ERROR("Unsupported %d", type);
  return 0;
}

// Only logs; as with the crosswalk type, 0 does not mean that anything was switched.
int ZqSetRemoteDebugFunc(int enable) {
  ZQ_LOG_ERROR("Wrong aid:enable=%d", enable);
  return 0;
}

int ZqGetDsmCropRegionFunc(void* region) {
  // Tests the function's address and not a result. Calling it while undefined would jump to
  // address null, so -1 is returned instead.
  return QmGetDsmCropRegion != nullptr ? QmGetDsmCropRegion(region) : -1;
}

int ZqSetDsmCropPositionFunc(int x, int y) {
  return QmSetDsmCropPosition != nullptr ? QmSetDsmCropPosition(x, y) : -1;
}

int ZqSetPrintfFunc(int on) { return QmSetPrintf(on); }

// This wrapper and the getter add no checks of their own: a null pointer gets its -1 from the
// entry called.
int ZqSetEventWarnParamConfigFunc(const _EventWarnParamConfig* params) {
  return QmSetEventWarnParamConfig(params);
}

int ZqGetEventWarnParamConfigFunc(_EventWarnParamConfig* out) {
  return QmGetEventWarnParamConfig(out);
}

int ZqSetAlgLaneLineFuncCallbackFunc(QmAlgLaneLineFunc callback, void* user) {
  return QmSetAlgLaneLineFuncCallback(callback, user);
}

int ZqSetFaceFeatureFuncCallbackFunc(QmFaceFeatureFunc callback, void* user) {
  return QmSetFaceFeatureFuncCallback(callback, user);
}

int ZqGetYuvFaceFeatureFunc(int on) { return QmGetYuvFaceFeature(on); }

int ZqGetJpgFaceFeatureFunc(const void* jpeg, int length, _FACE_FEATURE_INFO* out) {
  return QmGetJpgFaceFeature(jpeg, length, out);
}

int ZqCameraCalibrationFunc(const _CameraCalibration* camera) {
  return QmCameraCalibration(camera);
}

int ZqAutoCameraCalibrationFunc(const _CameraCalibration* camera) {
  return QmAutoCameraCalibration(camera);
}

int ZqManualCameraCalibrationFunc(const _CameraCalibration* camera, _CalibrationPoint* points) {
  return QmManualCameraCalibration(camera, points);
}

int ZqGetCameraCalibrationInfoFunc(_CameraCalibration* out) {
  return QmGetCameraCalibrationInfo(out);
}

int ZqGetSelfCalibrationStatusFunc() { return QmGetSelfCalibrationStatus(); }

int ZqGetVanishPointFunc(_CalibrationPoint* out) { return QmGetVanishPoint(out); }

int ZqSetVanishPointFunc(const _CalibrationPoint* point) { return QmSetVanishPoint(point); }

int ZqGetDistanceLineFunc(_LinePoint* out, float distance, float width) {
  return QmGetDistanceLine(out, distance, width);
}

int ZqSetFcwWarnSensitivityFunc(int sensitivity) { return QmSetFcwWarnSensitivity(sensitivity); }

int ZqGetBsdVanishPointFunc(int camera, _CalibrationPoint* out) {
  return QmGetBsdVanishPoint(camera, out);
}

int ZqSetBsdFreeSpaceLimitFunc(int on) { return QmSetBsdFreeSpaceLimit(on); }

int ZqSetOverBoardWarnRegionFunc(const _OverBoardWarnRegion* region) {
  return QmSetOverBoardWarnRegion(region);
}

int ZqGetDsmCalibrationFunc(float* yaw, float* pitch) { return QmGetDsmCalibration(yaw, pitch); }

int ZqSetDsmCalibrationFunc(float yaw, float pitch) { return QmSetDsmCalibration(yaw, pitch); }

int ZqSetDsmCalibrationModeFunc(int mode, float min_speed, float average_time, float third) {
  return QmSetDsmCalibrationMode(mode, min_speed, average_time, third);
}

int ZqSetDsmBlurValueFunc(int value) { return QmSetDsmBlurValue(value); }

// Passes through to an entry that ignores the rate and returns 0.
int ZqSetFameRateFunc(int rate) { return QmSetFameRate(rate); }

int ZqImageUndistortRectifyFunc() { return QmImageUndistortRectify(); }

int ZqSetImageFusionResolutionTypeFunc(int type) { return QmSetImageFusionResolutionType(type); }

// All three arguments are required; the -1 for a missing one comes from QmImageFusion.
int ZqImageFusionFunc(_HD_VIDEO_FRAME* const frames[4], _HD_VIDEO_FRAME* out,
                      const _CarInfoInput* car_info) {
  return QmImageFusion(frames, out, car_info);
}

int ZqGetDynamicAuxiliaryLineFunc(int mode, _QmAuxiliaryLines* out, float steering_deg) {
  return QmGetDynamicAuxiliaryLine(mode, out, steering_deg);
}

// The order of the arguments is the same in both entries. Which of corners and rects must be given
// depends on the mode: corners for manual, rects for automatic.
int ZqImageFusionCalibrationFunc(const char* block_path, _HD_VIDEO_FRAME* const frames[4],
                                 const _QmFisheyeCameraCalibration* site,
                                 _QmCalibrationCorners* corners, int mode, float* max_deviation,
                                 const _QmCalibrationSearchRects* rects,
                                 _QmCalibrationErrorInfo* errors, _HD_VIDEO_FRAME* debug) {
  return QmImageFusionCalibration(block_path, frames, site, corners, mode, max_deviation, rects,
                                  errors, debug);
}
