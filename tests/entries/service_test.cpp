// What the service's entries answer to arguments that they cannot use, before the service runs
// and while it does. The service runs here without a host, so no function is switched on and no
// frame reaches an algorithm.

#include <gtest/gtest.h>

#include <climits>

#include "adas/service.h"
#include "tests/entries/refusal.h"

namespace entries {
namespace {

constexpr int64_t kNotRunning = 1000;  // never an entry's answer
// WithService probes with this camera, while the rows below pass kWholeDevice, ASI_CAMERA_FORWARD
// or a number from BadCameras.
constexpr int kUnusedCamera = 5;
constexpr int kWholeDevice = 0;

/// A 1280 x 720 NV12 frame on the heap, and its size in bytes.
struct Frame {
  // 1280 * 720 = 921600 bytes of luma and half as many of chroma, 1382400 in all.
  static constexpr uint32_t kWidth = 1280, kHeight = 720, kBytes = kWidth * kHeight * 3 / 2;

  Frame() : pixels(Heap<uint8_t>(kBytes)) {
    frame.sign = HD_VIDEO_FRAME_SIGN;
    frame.pxlfmt = HD_VIDEO_PXLFMT_YUV420;
    frame.width = kWidth;
    frame.height = kHeight;
    // Both planes have the same stride: an NV12 chroma row holds 640 interleaved pairs, which is
    // again 1280 bytes.
    frame.loff[0] = frame.loff[1] = kWidth;
    // The frame only borrows the buffer that `pixels` owns, so the address is valid no longer than
    // this object.
    frame.vir_addr = pixels.get();
  }

  // The pointer leads into this object. A temporary, as in `Frame().get()`, lives until the end of
  // the full expression, so it outlasts the call that it is passed to.
  _HD_VIDEO_FRAME* get() { return &frame; }

  std::unique_ptr<uint8_t[]> pixels;
  // The braces zero the fields that the constructor does not set.
  _HD_VIDEO_FRAME frame{};
};

/// Runs `call` once the service runs, as it does after a host's first ASI_InitSvcInstance.
template <typename Call>
int64_t WithService(Call call) {
  // Each row starts the service in its own child, so it is not running in the test process or in
  // the next row's child.
  ASI_InitSvcInstance();
  // Answers -1 only while the service does not run.
  if (ASI_ControlAlgoStatus(nullptr, kUnusedCamera, ASI_ALGO_PAUSE) != 0) return kNotRunning;
  return call();
}

// Negative, the count itself and the largest int. They are held as int64_t, and the loop's cast
// back to int loses nothing.
std::vector<int64_t> BadCameras() { return {-1, ASI_CAMERA_ID_COUNT, INT_MAX}; }

TEST(ServiceEntries, RefuseWhatTheyCannotUse) {
  std::vector<Refusal> rows = {
      {"ASI_WriteImageFrame(0, ASI_CAMERA_FORWARD, nullptr, 0)",
       [=] { return static_cast<int64_t>(ASI_WriteImageFrame(0, ASI_CAMERA_FORWARD, nullptr, 0)); },
       -1},
      {"ASI_WriteImageFrame(0, ASI_CAMERA_FORWARD, Frame().get(), Frame::kBytes)",
       [=] {
         // The frame and its size are complete here, so the -1 comes from the service not running
         // and not from the arguments.
         return static_cast<int64_t>(
             ASI_WriteImageFrame(0, ASI_CAMERA_FORWARD, Frame().get(), Frame::kBytes));
       },
       -1},
      {"ASI_ControlAlgoStatus(nullptr, kWholeDevice, ASI_ALGO_PAUSE)",
       [=] {
         return static_cast<int64_t>(ASI_ControlAlgoStatus(nullptr, kWholeDevice, ASI_ALGO_PAUSE));
       },
       -1},
      // A null monitor keeps the present one.
      {"SetWriteMonitorFunc(nullptr)",
       [=] { return static_cast<int64_t>(SetWriteMonitorFunc(nullptr)); }, 0},
      {"ASI_SetRectify360Callback(nullptr)",
       [=] { return static_cast<int64_t>(ASI_SetRectify360Callback(nullptr)); }, 0},
      {"ASI_SetFusion360Callback(nullptr)",
       [=] { return static_cast<int64_t>(ASI_SetFusion360Callback(nullptr)); }, 0},
      {"ProcessAdasAutoCalibResult(nullptr, nullptr)",
       [=] {
         // The entry gives no result, so the 0 shows only that the call came back.
         ProcessAdasAutoCalibResult(nullptr, nullptr);
         return int64_t{0};
       },
       0},

      // Without a frame the status is recorded.
      {"WithService([] { return ASI_WriteImageFrame(1, ASI_CAMERA_FORWARD, nullptr, 0); })",
       [=] {
         return static_cast<int64_t>(
             WithService([] { return ASI_WriteImageFrame(1, ASI_CAMERA_FORWARD, nullptr, 0); }));
       },
       0},
      {"WithService([] { return ASI_WriteImageFrame(0, ASI_CAMERA_FORWARD, Frame().get(), 0); })",
       [=] {
         // Only the size is wrong here: the frame itself is filled in as in the row before the
         // start.
         return static_cast<int64_t>(WithService(
             [] { return ASI_WriteImageFrame(0, ASI_CAMERA_FORWARD, Frame().get(), 0); }));
       },
       -1},
      {"WithService([] { return ASI_ControlAlgoStatus(nullptr, kWholeDevice, -1); })",
       [=] {
         // An unknown status answers 0, just as the pause in WithService's probe does. The row
         // therefore shows that the call returns normally, not whether the status had an effect.
         return static_cast<int64_t>(
             WithService([] { return ASI_ControlAlgoStatus(nullptr, kWholeDevice, -1); }));
       },
       0},
      {"WithService([] { return ASI_ControlAlgoStatus(nullptr, kWholeDevice, INT_MAX); })",
       [=] {
         return static_cast<int64_t>(
             WithService([] { return ASI_ControlAlgoStatus(nullptr, kWholeDevice, INT_MAX); }));
       },
       0},
      {"WithService([] { ProcessAdasAutoCalibResult(nullptr, nullptr); return 0; })",
       [=] {
         // WithService returns what its callable returns, so a call without a result needs the
         // added 0.
         return static_cast<int64_t>(WithService([] {
           ProcessAdasAutoCalibResult(nullptr, nullptr);
           return 0;
         }));
       },
       0},
  };
  for (const int64_t n : BadCameras()) {
    // The lambdas run in ExpectRefusals, after this loop has ended, so they capture the camera by
    // value.
    const auto camera = static_cast<int>(n);
    rows.push_back(
        {"WithService([=] { return ASI_WriteImageFrame(0, camera, Frame().get(), Frame::kBytes); "
         "}) with n = " +
             std::to_string(n),
         [=] {
           // Once the service runs, a camera that does not exist answers 0, not -1, even with a
           // complete frame. The three numbers and three calls make nine rows.
           return static_cast<int64_t>(WithService(
               [=] { return ASI_WriteImageFrame(0, camera, Frame().get(), Frame::kBytes); }));
         },
         0});
    rows.push_back(
        {"WithService([=] { return ASI_WriteImageFrame(1, camera, nullptr, 0); }) with n = " +
             std::to_string(n),
         [=] {
           return static_cast<int64_t>(
               WithService([=] { return ASI_WriteImageFrame(1, camera, nullptr, 0); }));
         },
         0});
    rows.push_back(
        {"WithService([=] { return ASI_ControlAlgoStatus(nullptr, camera, ASI_ALGO_PAUSE); }) with "
         "n = " +
             std::to_string(n),
         [=] {
           return static_cast<int64_t>(
               WithService([=] { return ASI_ControlAlgoStatus(nullptr, camera, ASI_ALGO_PAUSE); }));
         },
         0});
  }
  ExpectRefusals(rows);
}

}  // namespace
}  // namespace entries
