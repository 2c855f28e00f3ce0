// What the service's entries answer to arguments that they cannot use, before the service runs
// and while it does. The service runs here without a host, so no function is switched on and no
// frame reaches an algorithm.

#include <gtest/gtest.h>

#include <climits>

#include "adas/service.h"
#include "tests/entries/rows.h"

namespace entries {
namespace {

constexpr int64_t kNotRunning = 1000;  // never an entry's answer
constexpr int kUnusedCamera = 5;
constexpr int kWholeDevice = 0;

/// A 1280 x 720 NV12 frame on the heap, and its size in bytes.
struct Frame {
  static constexpr uint32_t kWidth = 1280, kHeight = 720, kBytes = kWidth * kHeight * 3 / 2;

  Frame() : pixels(Heap<uint8_t>(kBytes)) {
    frame.sign = HD_VIDEO_FRAME_SIGN;
    frame.pxlfmt = HD_VIDEO_PXLFMT_YUV420;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.loff[0] = frame.loff[1] = kWidth;
    frame.vir_addr = pixels.get();
  }

  _HD_VIDEO_FRAME* get() { return &frame; }

  std::unique_ptr<uint8_t[]> pixels;
  _HD_VIDEO_FRAME frame{};
};

/// Runs `call` once the service runs, as it does after a host's first ASI_InitSvcInstance.
template <typename Call>
int64_t WithService(Call call) {
  ASI_InitSvcInstance();
  // Answers -1 only while the service does not run.
  if (ASI_ControlAlgoStatus(nullptr, kUnusedCamera, ASI_ALGO_PAUSE) != 0) return kNotRunning;
  return call();
}

std::vector<int64_t> BadCameras() { return {-1, ASI_CAMERA_ID_COUNT, INT_MAX}; }

TEST(ServiceEntries, RefuseWhatTheyCannotUse) {
  std::vector<Refusal> rows = {
      REFUSES(-1, ASI_WriteImageFrame(0, ASI_CAMERA_FORWARD, nullptr, 0)),
      REFUSES(-1, ASI_WriteImageFrame(0, ASI_CAMERA_FORWARD, Frame().get(), Frame::kBytes)),
      REFUSES(-1, ASI_ControlAlgoStatus(nullptr, kWholeDevice, ASI_ALGO_PAUSE)),
      // A null monitor keeps the present one.
      REFUSES(0, SetWriteMonitorFunc(nullptr)),
      REFUSES(0, ASI_SetRectify360Callback(nullptr)),
      REFUSES(0, ASI_SetFusion360Callback(nullptr)),
      RETURNS(ProcessAdasAutoCalibResult(nullptr, nullptr)),

      // Without a frame the status is recorded.
      REFUSES(0,
              WithService([] { return ASI_WriteImageFrame(1, ASI_CAMERA_FORWARD, nullptr, 0); })),
      REFUSES(-1, WithService(
                      [] { return ASI_WriteImageFrame(0, ASI_CAMERA_FORWARD, Frame().get(), 0); })),
      REFUSES(0, WithService([] { return ASI_ControlAlgoStatus(nullptr, kWholeDevice, -1); })),
      REFUSES(0, WithService([] { return ASI_ControlAlgoStatus(nullptr, kWholeDevice, INT_MAX); })),
      REFUSES(0, WithService([] {
                ProcessAdasAutoCalibResult(nullptr, nullptr);
                return 0;
              })),
  };
  for (const int64_t n : BadCameras()) {
    const auto camera = static_cast<int>(n);
    rows.push_back(REFUSES_N(0, n, WithService([=] {
                               return ASI_WriteImageFrame(0, camera, Frame().get(), Frame::kBytes);
                             })));
    rows.push_back(
        REFUSES_N(0, n, WithService([=] { return ASI_WriteImageFrame(1, camera, nullptr, 0); })));
    rows.push_back(REFUSES_N(
        0, n, WithService([=] { return ASI_ControlAlgoStatus(nullptr, camera, ASI_ALGO_PAUSE); })));
  }
  ExpectRefusals(rows);
}

}  // namespace
}  // namespace entries
