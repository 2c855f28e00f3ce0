/*
 * Runs the fisheye channels on simulated frames and checks which picture the undistort callback
 * hands out: the 1280x720 camera picture or the 480x288 corrected one. A callback stores the
 * latest picture and result per channel, and the tests read that slot after playing frames. With
 * the gate on, a warning switches the correction on and a hold time keeps it; with the gate off,
 * the listener's own flag decides.
 */
#include <gmock/gmock.h>

#include <opencv2/core.hpp>

#include "platform/testing.h"
#include "tests/pipeline/layer_rig.h"
#include "tests/surround/fisheye_formula.h"

namespace {

constexpr int kChannels[] = {DATA_CHANNEL_FISHEYE_FRONT, DATA_CHANNEL_FISHEYE_RIGHT,
                             DATA_CHANNEL_FISHEYE_LEFT, DATA_CHANNEL_FISHEYE_REAR};
const cv::Size kDistorted(1280, 720), kCorrected(480, 288);

class FisheyeOutput : public LayerRig {
 protected:
  struct Shown {
    cv::Mat1b luma;
    _ObjectTrackEventResult result;
  };

  // Stops the channels while shown_ still exists, because the callbacks hold pointers into it and
  // a base destructor would run only after it is gone.
  ~FisheyeOutput() override { StopAll(); }

  // The matrix around vir_addr does not own its pixels, so clone() gives the slot a copy that
  // outlives the callback. Each delivery overwrites the one before.
  void Listen(int channel, int undistort) {
    QmSetFishUndistortOutFuncCallback(
        channel, undistort,
        [](int, _ObjectTrackEventResult* result, _HD_VIDEO_FRAME* picture, void* shown) {
          *static_cast<Shown*>(shown) = {
              cv::Mat1b(picture->height, picture->width, picture->vir_addr).clone(), *result};
          return 0;
        },
        &shown_[channel]);
  }

  std::array<Shown, DATA_CHANNEL_COUNT> shown_{};
};

TEST_F(FisheyeOutput, AWarningIsShownCorrectedWithItsBoxAndHeld) {
  constexpr int kChannel = DATA_CHANNEL_FISHEYE_RIGHT;
  const Shown& shown = shown_[kChannel];
  const int blocks = zq::platform::testing::LiveBlocks();
  scene_.figures = {{sim::Camera::kFisheyeRight, sim::Kind::kPerson, 850, 500}};
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  QmFishUndistortEnable(1, 200);
  Listen(kChannel, 1);
  Play(kChannel, 0, 0.6);
  ASSERT_EQ(shown.result.nObjectNumber, 1);
  EXPECT_EQ(shown.luma.size(), kDistorted) << "no warning yet";
  // A copy, since later frames overwrite the slot; it keeps the box in distorted pixels.
  const _ObjectInfo raw = shown.result.objInfo[0];

  _BsdWarnRegion region = {
      {{500, 200}, {1200, 200}, {1200, 700}, {500, 700}, {500, 700}, {500, 700}}, {}, {}};
  ASSERT_EQ(QmSetBsdWarnRegion(&region, kChannel), 0);
  Play(kChannel, 0.6, 1);
  ASSERT_EQ(shown.result.nEventType, uint32_t{EVENT_BSD_WARN});
  EXPECT_EQ(shown.luma.size(), kCorrected);

  // The edges bend, and the new box is the largest that fits between them.
  const _ObjectInfo& box = shown.result.objInfo[0];
  // Each bound is taken where the bent edge reaches furthest into the box: the left one at the
  // bottom corner, the right one at row 360, half the picture's height.
  EXPECT_NEAR(box.nLeft, CorrectedPixel(cv::Point(raw.nLeft, raw.nBottom)).x, 3);
  EXPECT_NEAR(box.nRight, CorrectedPixel(cv::Point(raw.nRight, 360)).x, 3);
  EXPECT_NEAR(box.nTop, CorrectedPixel(cv::Point(raw.nLeft, raw.nTop)).y, 3);
  EXPECT_NEAR(box.nBottom, CorrectedPixel(cv::Point(raw.nLeft, raw.nBottom)).y, 3);

  region = {};
  QmSetBsdWarnRegion(&region, kChannel);
  // Frames come every 40 ms and the end time is excluded: the last warning is at 0.96 s, so the
  // last frame here, at 1.16 s, is still held and the one at 1.2 s is not.
  Play(kChannel, 1, 1.2);
  EXPECT_EQ(shown.result.nEventType, 0u);
  EXPECT_EQ(shown.luma.size(), kCorrected) << "200 ms after the last warning";
  Play(kChannel, 1.2, 1.24);
  EXPECT_EQ(shown.luma.size(), kDistorted);
  StopAll();
  EXPECT_EQ(zq::platform::testing::LiveBlocks(), blocks);
}

// The other channel's hold runs from its first frame after the warning, for 200 ms of its own time.
TEST_F(FisheyeOutput, AWarningOnOneChannelHoldsTheCorrectionOnAnother) {
  constexpr int kWarned = DATA_CHANNEL_FISHEYE_RIGHT, kOther = DATA_CHANNEL_FISHEYE_LEFT;
  const Shown& other = shown_[kOther];
  scene_.figures = {{sim::Camera::kFisheyeRight, sim::Kind::kPerson, 850, 500}};
  ASSERT_EQ(Start(Flag(kWarned) | Flag(kOther)), 0);
  QmFishUndistortEnable(1, 200);
  Listen(kWarned, 1);
  Listen(kOther, 1);
  Play(kWarned, 0, 0.6);
  Play(kOther, 0.6, 0.64);
  EXPECT_EQ(other.luma.size(), kDistorted) << "no warning yet";

  _BsdWarnRegion region = {
      {{500, 200}, {1200, 200}, {1200, 700}, {500, 700}, {500, 700}, {500, 700}}, {}, {}};
  ASSERT_EQ(QmSetBsdWarnRegion(&region, kWarned), 0);
  Play(kWarned, 0.6, 1);
  ASSERT_EQ(shown_[kWarned].result.nEventType, uint32_t{EVENT_BSD_WARN});
  region = {};
  QmSetBsdWarnRegion(&region, kWarned);

  // k = 5 is 200 ms and still corrected; k = 6 is 240 ms and distorted again.
  for (int k = 0; k <= 6; ++k) {
    const double t_s = 1 + 0.04 * k;
    Play(kOther, t_s, t_s + 0.04);
    EXPECT_EQ(other.result.nEventType, 0u) << t_s;
    EXPECT_EQ(other.luma.size(), k * 40 <= 200 ? kCorrected : kDistorted) << t_s;
  }
}

TEST_F(FisheyeOutput, WithoutTheGateAllWorkersCorrectAtOnce) {
  int flags = 0;
  for (const int channel : kChannels) flags |= Flag(channel);
  ASSERT_EQ(Start(flags), 0);
  QmFishUndistortEnable(0, 0);
  // Wraps the frame's own buffer, so the painting below changes the frame that is offered.
  cv::Mat1b luma(720, 1280, frame_.luma());
  luma = 50;
  // Covers x 880 to 919 and y 180 to 219, so the point (900, 200) checked below has equal pixels
  // all round and interpolation leaves it at 200.
  luma({880, 180, 40, 40}) = 200;

  for (const int undistort : {1, 0}) {
    for (const int channel : kChannels) Listen(channel, undistort);
    const _CarInfoInput car{};
    // All four channels get the frame before Settle() waits, so their corrections can overlap.
    for (const int channel : kChannels)
      ASSERT_EQ(QmObjectEventDetect(channel, frame_.get(), &car), 0);
    Settle();
    for (const int channel : kChannels) {
      const cv::Mat1b& picture = shown_[channel].luma;
      ASSERT_EQ(picture.size(), undistort ? kCorrected : kDistorted);
      EXPECT_EQ(picture(undistort ? cv::Point(CorrectedPixel({900, 200})) : cv::Point(900, 200)),
                200);
    }
  }
}

}  // namespace
