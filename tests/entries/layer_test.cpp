// What the algorithm layer's entries answer to arguments that they cannot use, called as a host
// would call them, and again with the channels or the surround view running where that changes the
// way to the refusal. The device has no model files, so the channels run without networks.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "adas/layer.h"
#include "tests/entries/rows.h"

namespace entries {
namespace {

constexpr int kLastChannel = DATA_CHANNEL_COUNT - 1;
constexpr int kSurroundViewFlag = 0x200;
constexpr int64_t kNotSetUp = 1000;  // never an entry's answer
constexpr unsigned kLayer = QM_ALGORITHM_ID;
constexpr unsigned kOtherProvider = 2;
constexpr int kManualMode = 0;
constexpr int kSearchMode = 1;

int NoResult(int, _ObjectTrackEventResult*, void*) { return 0; }
int NoPicture(int, _ObjectTrackEventResult*, _HD_VIDEO_FRAME*, void*) { return 0; }

/// Data channels that do not exist.
std::vector<int64_t> BadChannels() { return {-1, kLastChannel + 1, INT_MAX}; }

/// Four 1280 x 720 NV12 camera frames on the heap; `missing` leaves one out of the array.
struct Frames {
  static constexpr uint32_t kWidth = 1280, kHeight = 720;

  explicit Frames(int missing = -1) {
    for (int i = 0; i < 4; ++i) {
      pixels[i] = Heap<uint8_t>(kWidth * kHeight * 3 / 2);
      frame[i] = {};
      frame[i].sign = HD_VIDEO_FRAME_SIGN;
      frame[i].pxlfmt = HD_VIDEO_PXLFMT_YUV420;
      frame[i].width = kWidth;
      frame[i].height = kHeight;
      frame[i].loff[0] = frame[i].loff[1] = kWidth;
      frame[i].vir_addr = pixels[i].get();
      pointers[i] = i == missing ? nullptr : &frame[i];
    }
  }

  std::unique_ptr<uint8_t[]> pixels[4];
  _HD_VIDEO_FRAME frame[4];
  _HD_VIDEO_FRAME* pointers[4];
};

/// A camera installation that the blind-spot calibration accepts.
std::unique_ptr<_CameraCalibration[]> Installation() {
  auto camera = Heap<_CameraCalibration>();
  camera[0].fCameraHeight = 1500;
  camera[0].fCameraFocus = 4;
  camera[0].fCameraDx = 0.003f;
  return camera;
}

std::unique_ptr<_CalibrationPoint[]> ImageCentre() {
  auto point = Heap<_CalibrationPoint>();
  point[0] = {640, 360};
  return point;
}

/// Runs `call` once the channels of `flags` run, or the surround view is set up.
template <typename Call>
int64_t With(int flags, Call call) {
  auto config = Heap<_ObjectEventDetectConfig>();
  std::snprintf(config[0].szPathName[QM_PATH_CAMERA_INTRINSICS], 256, "camera.txt");
  if (QmObjectEventDetectInit(config.get(), flags) != 0) return kNotSetUp;
  return call();
}

/// As a host does before it calibrates.
template <typename Call>
int64_t WithSurroundView(Call call) {
  return With(kSurroundViewFlag, call);
}

constexpr int Flag(int channel) { return 1 << channel; }

/// How many frames a running channel takes that no 32-bit frame pool can hold: more than 4 GiB of
/// NV12, also where a 32-bit product of the sides wraps round to a small size. They are offered at
/// addresses spread over the whole 32-bit range, so some fall into the pool's own blocks.
int64_t HugeFramesTaken(int channel) {
  constexpr uint32_t kSizes[][2] = {{65536, 65536},  {65536, 65537},          {43691, 65536},
                                    {65536, 131072}, {131072, 65536},         {0x80000000, 2},
                                    {4, 0x40000000}, {UINT32_MAX, UINT32_MAX}};
  constexpr uint64_t kStep = uint64_t{1} << 24;
  const _CarInfoInput car{};
  int64_t taken = 0;
  for (const auto& [width, height] : kSizes) {
    for (uint64_t address = 0; address <= UINT32_MAX; address += kStep) {
      _HD_VIDEO_FRAME frame{};
      frame.sign = HD_VIDEO_FRAME_SIGN;
      frame.pxlfmt = HD_VIDEO_PXLFMT_YUV420;
      frame.width = frame.loff[0] = frame.loff[1] = width;
      frame.height = height;
      frame.phy_addr[0] = static_cast<uint32_t>(address);
      frame.phy_addr[1] = static_cast<uint32_t>(address + uint64_t{width} * height);
      taken += QmObjectEventDetect(static_cast<unsigned>(channel), &frame, &car) != -1;
    }
  }
  return taken;
}

TEST(LayerEntries, RefuseWhatTheyCannotUseForChannels) {
  const auto config = [] { return Heap<_ObjectEventDetectConfig>(); };
  const auto frame = [] { return Heap<_HD_VIDEO_FRAME>(); };
  const auto car = [] { return Heap<_CarInfoInput>(); };
  std::vector<Refusal> rows = {
      REFUSES(-1, QmObjectEventDetectInit(nullptr, 1)),
      // Every channel; the bits that name none are left alone.
      REFUSES(0, QmObjectEventDetectInit(config().get(), -1)),
      REFUSES(-1, QmObjectEventDetect(0, nullptr, car().get())),
      REFUSES(-1, QmObjectEventDetect(0, frame().get(), nullptr)),
      REFUSES(-1, QmObjectEventDetect(UINT_MAX, frame().get(), car().get())),
      REFUSES(-1, QmSetAlgResultFuncCallback(0, nullptr, nullptr)),
      REFUSES(-1, QmSetFishUndistortOutFuncCallback(0, 1, nullptr, nullptr)),
      REFUSES(-1, QmSetAlgLaneLineFuncCallback(nullptr, nullptr)),
      REFUSES(-1, QmSetFaceFeatureFuncCallback(nullptr, nullptr)),
      REFUSES(-1, ZqObjectEventDetectInitFunc(config().get(), nullptr, nullptr)),
      REFUSES(-1, ZqObjectEventDetectInitFunc(nullptr, Heap<_AlgoSwitchParms>().get(), nullptr)),
      REFUSES(-1, ZqObjectEventDetectFunc(0, nullptr, car().get(), kLayer)),
      REFUSES(-1, ZqObjectEventDetectFunc(0, frame().get(), nullptr, kLayer)),
      REFUSES(-1, ZqObjectEventDetectFunc(0, frame().get(), car().get(), kOtherProvider)),
      REFUSES(-1, ZqSetAlgResultFuncCallbackFunc(0, nullptr, nullptr, kLayer)),
      REFUSES(-1, ZqSetFishUndistortOutFuncCallbackFunc(0, 1, 0, 0, nullptr, nullptr)),
      REFUSES(-1, ZqSetAlgLaneLineFuncCallbackFunc(nullptr, nullptr)),
      REFUSES(-1, ZqSetFaceFeatureFuncCallbackFunc(nullptr, nullptr)),

      // A running channel looks at the frame.
      REFUSES(-1, With(Flag(DATA_CHANNEL_ADAS),
                       [=] { return QmObjectEventDetect(0, nullptr, car().get()); })),
      REFUSES(-1, With(Flag(DATA_CHANNEL_ADAS),
                       [=] { return QmObjectEventDetect(0, frame().get(), nullptr); })),
      REFUSES(-1, With(Flag(DATA_CHANNEL_ADAS),
                       [=] { return ZqObjectEventDetectFunc(0, nullptr, car().get(), kLayer); })),
      // A descriptor of pixels that are no block of the frame pool.
      REFUSES(-1, With(Flag(DATA_CHANNEL_ADAS),
                       [=] { return QmObjectEventDetect(0, frame().get(), car().get()); })),
      REFUSES(-1, With(Flag(DATA_CHANNEL_BSD_RIGHT_REAR),
                       [=] {
                         return QmObjectEventDetect(DATA_CHANNEL_BSD_RIGHT_REAR,
                                                    Frames().pointers[0], car().get());
                       })),
  };
  // Each copies another window of the frame.
  for (const int64_t n : {DATA_CHANNEL_ADAS, DATA_CHANNEL_BSD_RIGHT_REAR, DATA_CHANNEL_DSM}) {
    const auto channel = static_cast<int>(n);
    rows.push_back(REFUSES_N(0, n, With(Flag(channel), [=] { return HugeFramesTaken(channel); })));
  }
  for (const int64_t n : BadChannels()) {
    const auto channel = static_cast<int>(n);
    rows.push_back(REFUSES_N(-1, n, QmObjectEventDetect(channel, frame().get(), car().get())));
    rows.push_back(REFUSES_N(-1, n, QmObjectEventDetectChannelUnInit(channel)));
    rows.push_back(REFUSES_N(-1, n, QmSetCalibrationStatus(1, channel)));
    rows.push_back(REFUSES_N(-1, n, QmGetCalibrationStatus(channel)));
    rows.push_back(REFUSES_N(-1, n, QmSetAlgResultFuncCallback(channel, NoResult, nullptr)));
    rows.push_back(
        REFUSES_N(-1, n, QmSetFishUndistortOutFuncCallback(channel, 1, NoPicture, nullptr)));
    rows.push_back(REFUSES_N(-1, n, ZqObjectEventDetectChannelUnInitFunc(channel, kLayer)));
    rows.push_back(
        REFUSES_N(-1, n, ZqSetAlgResultFuncCallbackFunc(channel, NoResult, nullptr, kLayer)));
    rows.push_back(REFUSES_N(
        -1, n, ZqSetFishUndistortOutFuncCallbackFunc(channel, 1, 0, 0, NoPicture, nullptr)));
    rows.push_back(REFUSES_N(-1, n, QmSetBsdWarnRegion(Heap<_BsdWarnRegion>().get(), channel)));
    rows.push_back(REFUSES_N(
        -1, n, ZqSetBsdWarnRegionFunc(Heap<_BsdWarnRegion>().get(), channel, Heap<int>().get())));
  }
  ExpectRefusals(rows);
}

TEST(LayerEntries, RefuseWhatTheyCannotUseForFaces) {
  constexpr int kJpegBytes = 64;
  const auto jpeg = [] { return Heap<uint8_t>(kJpegBytes); };
  const auto face = [] { return Heap<_FACE_FEATURE_INFO>(); };
  const auto feature = [] { return Heap<float>(QM_FACE_FEATURE_LENGTH); };
  const auto similarity = [] { return Heap<float>(); };
  const auto with_driver = [](auto call) { return With(Flag(DATA_CHANNEL_DSM), call); };
  std::vector<Refusal> rows = {
      REFUSES(-1, QmGetJpgFaceFeature(nullptr, kJpegBytes, face().get())),
      REFUSES(-1, QmGetJpgFaceFeature(jpeg().get(), kJpegBytes, nullptr)),
      REFUSES(-1, ZqGetJpgFaceFeatureFunc(nullptr, kJpegBytes, face().get())),
      REFUSES(-1, ZqGetJpgFaceFeatureFunc(jpeg().get(), kJpegBytes, nullptr)),
      REFUSES(-1, QmGetYuvFaceFeature(1)),
      REFUSES(0, with_driver([] { return QmGetYuvFaceFeature(1); })),
      REFUSES(-1,
              with_driver([=] { return QmGetJpgFaceFeature(nullptr, kJpegBytes, face().get()); })),
      REFUSES(-1,
              with_driver([=] { return QmGetJpgFaceFeature(jpeg().get(), kJpegBytes, nullptr); })),
      // 64 zero bytes are no JPEG picture.
      REFUSES(-1, with_driver(
                      [=] { return QmGetJpgFaceFeature(jpeg().get(), kJpegBytes, face().get()); })),

      REFUSES(-1, QmGetFaceVerify(nullptr, feature().get(), similarity().get())),
      REFUSES(-1, QmGetFaceVerify(feature().get(), nullptr, similarity().get())),
      REFUSES(-1, QmGetFaceVerify(feature().get(), feature().get(), nullptr)),
      // Reads the 512 floats of each and writes one.
      REFUSES(0, QmGetFaceVerify(feature().get(), feature().get(), similarity().get())),
      REFUSES(-1, ZqGetFaceVerifyFunc(nullptr, feature().get(), similarity().get(), kLayer)),
      REFUSES(-1, ZqGetFaceVerifyFunc(feature().get(), nullptr, similarity().get(), kLayer)),
      REFUSES(-1, ZqGetFaceVerifyFunc(feature().get(), feature().get(), nullptr, kLayer)),
      // A provider that compares faces itself answers without looking at them.
      REFUSES(0, ZqGetFaceVerifyFunc(nullptr, nullptr, nullptr, 11)),
  };
  // Without the driver channel, nothing is read.
  for (const int64_t n : BadCounts(kJpegBytes)) {
    rows.push_back(REFUSES_N(-1, n, QmGetJpgFaceFeature(jpeg().get(), n, face().get())));
    rows.push_back(REFUSES_N(-1, n, ZqGetJpgFaceFeatureFunc(jpeg().get(), n, face().get())));
  }
  // With it, a length that could be the buffer's is refused or found to be no picture.
  for (const int64_t n :
       {int64_t{0}, int64_t{-1}, int64_t{INT_MIN}, int64_t{kJpegBytes - 1}, int64_t{kJpegBytes}}) {
    const auto length = static_cast<int>(n);
    rows.push_back(REFUSES_N(-1, n, with_driver([=] {
      return QmGetJpgFaceFeature(jpeg().get(), length, face().get());
    })));
  }
  ExpectRefusals(rows);
}

TEST(LayerEntries, RefuseWhatTheyCannotUseForCameras) {
  const auto camera = [] { return Heap<_CameraCalibration>(); };
  const auto point = [] { return Heap<_CalibrationPoint>(); };
  const auto marks = [] { return Heap<_CalibrationPoint>(5); };
  const auto distances = [] { return Heap<_BsdWarnDistance>(); };
  const auto region = [] { return Heap<_BsdWarnRegion>(); };
  const auto angle = [] { return Heap<float>(); };
  ExpectRefusals({
      REFUSES(-1, QmCameraCalibration(nullptr)),
      REFUSES(-1, QmAutoCameraCalibration(nullptr)),
      REFUSES(-1, QmManualCameraCalibration(nullptr, marks().get())),
      REFUSES(-1, QmManualCameraCalibration(camera().get(), nullptr)),
      REFUSES(-1, QmGetCameraCalibrationInfo(nullptr)),
      REFUSES(-1, QmGetVanishPoint(nullptr)),
      REFUSES(-1, QmSetVanishPoint(nullptr)),
      REFUSES(-1, QmGetDistanceLine(nullptr, 10, 3)),
      REFUSES(-1, ZqCameraCalibrationFunc(nullptr)),
      REFUSES(-1, ZqAutoCameraCalibrationFunc(nullptr)),
      REFUSES(-1, ZqManualCameraCalibrationFunc(nullptr, marks().get())),
      REFUSES(-1, ZqManualCameraCalibrationFunc(camera().get(), nullptr)),
      REFUSES(-1, ZqGetCameraCalibrationInfoFunc(nullptr)),
      REFUSES(-1, ZqGetVanishPointFunc(nullptr)),
      REFUSES(-1, ZqSetVanishPointFunc(nullptr)),
      REFUSES(-1, ZqGetDistanceLineFunc(nullptr, 10, 3)),

      REFUSES(-1, QmSetBsdWarnRegion(nullptr, 1)),
      REFUSES(-1,
              QmBsdCalibration(0, nullptr, ImageCentre().get(), distances().get(), region().get())),
      REFUSES(-1, QmBsdCalibration(0, Installation().get(), nullptr, distances().get(),
                                   region().get())),
      REFUSES(-1, QmBsdCalibration(0, Installation().get(), ImageCentre().get(), nullptr,
                                   region().get())),
      REFUSES(-1, QmBsdCalibration(0, Installation().get(), ImageCentre().get(), distances().get(),
                                   nullptr)),
      // A camera other than 0 and 1 only moves the right-front vanishing point.
      REFUSES(0, QmBsdCalibration(-1, Installation().get(), ImageCentre().get(), distances().get(),
                                  region().get())),
      REFUSES(-1, ZqBsdCalibrationFunc(0, nullptr, ImageCentre().get(), distances().get(),
                                       region().get(), kLayer)),
      REFUSES(-1, ZqBsdCalibrationFunc(0, Installation().get(), nullptr, distances().get(),
                                       region().get(), kLayer)),
      REFUSES(-1, ZqBsdCalibrationFunc(0, Installation().get(), ImageCentre().get(), nullptr,
                                       region().get(), kLayer)),
      REFUSES(-1, ZqBsdCalibrationFunc(0, Installation().get(), ImageCentre().get(),
                                       distances().get(), nullptr, kLayer)),
      REFUSES(-1, ZqSetBsdWarnRegionFunc(nullptr, 1, Heap<int>().get())),
      REFUSES(-1, ZqSetBsdWarnRegionFunc(region().get(), 1, nullptr)),
      REFUSES(-1, ZqSetBsdConfFunc(nullptr, 1, nullptr)),
      REFUSES(-1, QmGetBsdVanishPoint(0, nullptr)),
      REFUSES(0, QmGetBsdVanishPoint(-1, point().get())),
      REFUSES(0, QmGetBsdVanishPoint(2, point().get())),
      REFUSES(-1, ZqGetBsdVanishPointFunc(0, nullptr)),
      REFUSES(-1, QmSetOverBoardWarnRegion(nullptr)),
      REFUSES(-1, ZqSetOverBoardWarnRegionFunc(nullptr)),

      REFUSES(-1, QmGetDsmCalibration(nullptr, angle().get())),
      REFUSES(-1, QmGetDsmCalibration(angle().get(), nullptr)),
      REFUSES(-1, ZqGetDsmCalibrationFunc(nullptr, angle().get())),
      REFUSES(-1, ZqGetDsmCalibrationFunc(angle().get(), nullptr)),
      // Without a provider in the loading process.
      REFUSES(-1, ZqGetDsmCropRegionFunc(nullptr)),
      // Values out of range stand for the defaults.
      REFUSES(0, QmSetDsmBlurValue(INT_MIN)),
      REFUSES(0, ZqSetDsmBlurValueFunc(-1)),
      REFUSES(0, QmSetFishBsdDetectConfValue(NAN)),
      REFUSES(0, QmFishUndistortEnable(1, INT_MIN)),
      REFUSES(0, QmSetFcwWarnSensitivity(INT_MIN)),
      REFUSES(0, ZqSetDsmCalibrationModeFunc(INT_MIN, NAN, NAN, NAN)),
      // A type without a window of its own is kept and answered.
      REFUSES(INT_MIN, QmSetDsmInstallType(INT_MIN)),
  });
}

TEST(LayerEntries, RefuseWhatTheyCannotUseForTheSurroundView) {
  const auto out = [] { return Heap<_HD_VIDEO_FRAME>(); };
  const auto car = [] { return Heap<_CarInfoInput>(); };
  const auto site = [] { return Heap<_QmFisheyeCameraCalibration>(); };
  const auto corners = [] { return Heap<_QmCalibrationCorners>(); };
  const auto rects = [] { return Heap<_QmCalibrationSearchRects>(); };
  const auto deviation = [] { return Heap<float>(); };
  const auto lines = [] { return Heap<_QmAuxiliaryLines>(); };
  const char* const block = "surround.bin";
  std::vector<Refusal> rows = {
      REFUSES(-1, QmImageFusion(nullptr, out().get(), car().get())),
      REFUSES(-1, QmImageFusion(Frames().pointers, nullptr, car().get())),
      REFUSES(-1, QmImageFusion(Frames().pointers, out().get(), nullptr)),
      REFUSES(-1, ZqImageFusionFunc(nullptr, out().get(), car().get())),
      REFUSES(-1, ZqImageFusionFunc(Frames().pointers, nullptr, car().get())),
      REFUSES(-1, ZqImageFusionFunc(Frames().pointers, out().get(), nullptr)),
      REFUSES(-1, QmImageFusionCalibration(nullptr, Frames().pointers, site().get(),
                                           corners().get(), kManualMode, deviation().get(),
                                           rects().get(), nullptr, nullptr)),
      REFUSES(-1, QmImageFusionCalibration(block, Frames().pointers, nullptr, corners().get(),
                                           kManualMode, deviation().get(), rects().get(), nullptr,
                                           nullptr)),
      REFUSES(-1, ZqImageFusionCalibrationFunc(nullptr, Frames().pointers, site().get(),
                                               corners().get(), kManualMode, deviation().get(),
                                               rects().get(), nullptr, nullptr)),
      REFUSES(-1, ZqImageFusionCalibrationFunc(block, Frames().pointers, nullptr, corners().get(),
                                               kManualMode, deviation().get(), rects().get(),
                                               nullptr, nullptr)),
      // With the surround view set up the request is looked at further.
      REFUSES(-1, WithSurroundView([=] {
        return QmImageFusionCalibration(block, nullptr, site().get(), corners().get(), kManualMode,
                                        deviation().get(), rects().get(), nullptr, nullptr);
      })),
      REFUSES(-1, WithSurroundView([=] {
        return QmImageFusionCalibration(block, Frames().pointers, site().get(), nullptr,
                                        kManualMode, deviation().get(), rects().get(), nullptr,
                                        nullptr);
      })),
      REFUSES(-1, WithSurroundView([=] {
        return QmImageFusionCalibration(block, Frames().pointers, site().get(), corners().get(),
                                        kSearchMode, deviation().get(), nullptr, nullptr, nullptr);
      })),
      REFUSES(-1, QmGetDynamicAuxiliaryLine(0, nullptr, 10)),
      REFUSES(-1, ZqGetDynamicAuxiliaryLineFunc(0, nullptr, 10)),
      REFUSES(-1, QmGetDynamicAuxiliaryLine(-1, lines().get(), 10)),
      REFUSES(-1, QmGetDynamicAuxiliaryLine(4, lines().get(), 10)),
      REFUSES(-1, QmGetDynamicAuxiliaryLine(0, lines().get(), NAN)),
      REFUSES(0, QmSetImageFusionResolutionType(-1)),
      REFUSES(0, ZqSetImageFusionResolutionTypeFunc(INT_MAX)),
  };
  for (int missing = 0; missing < 4; ++missing) {
    rows.push_back(
        REFUSES_N(-1, missing, QmImageFusion(Frames(missing).pointers, out().get(), car().get())));
    rows.push_back(REFUSES_N(-1, missing, WithSurroundView([=] {
      return QmImageFusionCalibration(block, Frames(missing).pointers, site().get(),
                                      corners().get(), kManualMode, deviation().get(),
                                      rects().get(), nullptr, nullptr);
    })));
  }
  ExpectRefusals(rows);
}

/// The text in a zero-filled buffer of `length` + 1 bytes after two calls: the second appends.
int64_t VersionTwice(int length) {
  const auto text = Heap<char>(static_cast<size_t>(length) + 1);
  if (ZqGetAlglibVersionFunc(text.get(), length) != 0) return -1;
  if (ZqGetAlglibVersionFunc(text.get(), length) != 0) return -1;
  return static_cast<int64_t>(std::strlen(text.get()));
}

TEST(LayerEntries, RefuseWhatTheyCannotUseForTheWholeLayer) {
  constexpr int kVersionLength = 9;  // "1.0.0.3.5"
  ExpectRefusals({
      REFUSES(-1, QmSetEventWarnParamConfig(nullptr)),
      REFUSES(-1, QmGetEventWarnParamConfig(nullptr)),
      REFUSES(-1, ZqSetEventWarnParamConfigFunc(nullptr)),
      REFUSES(-1, ZqGetEventWarnParamConfigFunc(nullptr)),
      REFUSES(-1, QmGetAlglibVersion(nullptr)),
      REFUSES(0, QmGetAlglibVersion(Heap<char>(16).get())),
      REFUSES(-1, ZqGetAlglibVersionFunc(nullptr, 16)),
      REFUSES(-1, ZqGetAlglibVersionFunc(Heap<char>(1).get(), -1)),
      REFUSES(-1, ZqGetAlglibVersionFunc(Heap<char>(1).get(), INT_MIN)),
      // Holds length + 1 bytes: a length of 0 leaves room for the terminating zero only.
      REFUSES(0, ZqGetAlglibVersionFunc(Heap<char>(1).get(), 0)),
      // At most length - 1 characters in all, whatever the buffer held before.
      REFUSES(3, VersionTwice(4)),
      REFUSES(2 * kVersionLength, VersionTwice(64)),
  });
}

}  // namespace
}  // namespace entries
