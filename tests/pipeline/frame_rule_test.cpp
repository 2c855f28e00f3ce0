// Which frames a channel takes: the camera's whole 1280 x 720 NV12 picture, packed, in the pool,
// each frame once. The same rule on every kind of channel, thinned or not, whole or windowed.

#include <cstring>
#include <vector>

#include "sim/scene/frames.h"
#include "tests/pipeline/layer_rig.h"

namespace {

using zq::platform::PoolFrame;

constexpr uint32_t kWidth = 1280, kHeight = 720;

enum class Odd {
  kNone,         // a second camera frame: the control
  kLayoutUnset,  // a camera frame whose format, line offsets and chroma address are left 0
  kOtherFormat,  // a camera frame whose format is not NV12
  kSameCount,    // the frame just taken, offered again
  kSmall,        // 640 x 360
  kOddWidth,     // 1279 x 720
  kLarge,        // 1920 x 1080
  kStrided,      // rows of 1536 bytes, of which 1280 are the picture
  kChromaApart,  // the chroma plane in a block of its own
  kShortBlock,   // a 1280 x 720 descriptor on a block that holds half of it
};

class FrameRule : public LayerRig {
 protected:
  // Forward and fisheye take the whole frame; the right-rear blind spot and the driver camera a
  // window of it; the cabin's belt and the cargo box keep one frame in six, the cargo box through
  // a frame between.
  static constexpr int kChannels[] = {DATA_CHANNEL_ADAS, DATA_CHANNEL_BSD_RIGHT_REAR,
                                      DATA_CHANNEL_DSM,  DATA_CHANNEL_FISHEYE_FRONT,
                                      DATA_CHANNEL_BELT, DATA_CHANNEL_CARGO};
  static constexpr int OneIn(int channel) {
    return channel == DATA_CHANNEL_BELT || channel == DATA_CHANNEL_CARGO ? 6 : 1;
  }

  /// Offers the next frame of the rig's camera picture.
  int OfferGood(int channel) {
    ++count_;
    frame_->count = count_;
    frame_->timestamp = StampUs();
    return QmObjectEventDetect(static_cast<unsigned>(channel), frame_.get(), &kCar);
  }

  /// Offers a frame that differs from a camera frame as `odd` says.
  int OfferOdd(int channel, Odd odd) {
    switch (odd) {
      case Odd::kNone:
        return OfferGood(channel);
      case Odd::kLayoutUnset: {
        _HD_VIDEO_FRAME descriptor = *frame_.get();
        descriptor.pxlfmt = descriptor.loff[0] = descriptor.loff[1] = descriptor.phy_addr[1] = 0;
        return OfferDescriptor(channel, descriptor);
      }
      case Odd::kOtherFormat: {
        _HD_VIDEO_FRAME descriptor = *frame_.get();
        descriptor.pxlfmt = HD_VIDEO_PXLFMT_RGB888_PLANAR;
        return OfferDescriptor(channel, descriptor);
      }
      case Odd::kSameCount:
        return QmObjectEventDetect(static_cast<unsigned>(channel), frame_.get(), &kCar);
      case Odd::kSmall:
        return OfferPacked(channel, 640, 360);
      case Odd::kOddWidth:
        return OfferPacked(channel, 1279, kHeight);
      case Odd::kLarge:
        return OfferPacked(channel, 1920, 1080);
      case Odd::kStrided:
        return OfferStrided(channel);
      case Odd::kChromaApart: {
        PoolFrame luma(kWidth, kHeight), chroma(kWidth, kHeight);
        std::memcpy(luma.luma(), frame_.luma(), size_t{kWidth} * kHeight);
        std::memcpy(chroma.luma(), frame_.chroma(), size_t{kWidth} * kHeight / 2);
        _HD_VIDEO_FRAME descriptor = *luma.get();
        descriptor.phy_addr[1] = chroma->phy_addr[0];
        return OfferDescriptor(channel, descriptor);
      }
      case Odd::kShortBlock: {
        PoolFrame half(kWidth, kHeight / 2);
        _HD_VIDEO_FRAME descriptor = *half.get();
        descriptor.height = kHeight;
        descriptor.phy_addr[1] = descriptor.phy_addr[0] + kWidth * kHeight;
        return OfferDescriptor(channel, descriptor);
      }
    }
    return 1;
  }

  /// The frames whose results reached the host, in order.
  [[nodiscard]] std::vector<uint32_t> ResultFrames(int channel) const {
    std::vector<uint32_t> frames;
    for (const Delivered& call : delivered_) {
      if (call.channel == channel) frames.push_back(call.result.nFrameId);
    }
    return frames;
  }

  uint64_t count_ = 0;

 private:
  static constexpr _CarInfoInput kCar = {36, {}};
  static constexpr uint64_t kFirstStampUs = 5'000'000;
  static constexpr uint64_t kFrameUs = 40'000;

  [[nodiscard]] uint64_t StampUs() const { return kFirstStampUs + count_ * kFrameUs; }

  int OfferDescriptor(int channel, _HD_VIDEO_FRAME descriptor) {
    ++count_;
    descriptor.count = count_;
    descriptor.timestamp = StampUs();
    return QmObjectEventDetect(static_cast<unsigned>(channel), &descriptor, &kCar);
  }

  int OfferPacked(int channel, uint32_t width, uint32_t height) {
    PoolFrame frame(width, height);
    return OfferDescriptor(channel, *frame.get());
  }

  // The camera picture with 256 bytes of padding after each row, and the chroma plane after the
  // padded luma plane. Read as packed, its rows would shear and its chroma start mid-picture.
  int OfferStrided(int channel) {
    constexpr uint32_t kStride = 1536;
    PoolFrame padded(kStride, kHeight);
    std::memset(padded.luma(), 255, padded.size());
    for (uint32_t row = 0; row < kHeight * 3 / 2; ++row) {
      std::memcpy(padded.luma() + size_t{row} * kStride, frame_.luma() + size_t{row} * kWidth,
                  kWidth);
    }
    _HD_VIDEO_FRAME descriptor = *padded.get();
    descriptor.width = kWidth;
    return OfferDescriptor(channel, descriptor);
  }
};

// After a camera frame, each channel is offered the odd frame and then as many camera frames as
// it keeps one in. Results come for every first frame of each run of that many frames taken, and
// a frame that is not taken has no place in that count.
TEST_F(FrameRule, EveryChannelTakesTheCameraFrameOnceAndNothingElse) {
  const struct {
    Odd odd;
    int answer;
  } cases[] = {
      {Odd::kNone, 0},        {Odd::kLayoutUnset, 0}, {Odd::kOtherFormat, -1},
      {Odd::kSameCount, 0},   {Odd::kSmall, -1},      {Odd::kOddWidth, -1},
      {Odd::kLarge, -1},      {Odd::kStrided, -1},    {Odd::kChromaApart, -1},
      {Odd::kShortBlock, -1},
  };
  int flags = 0;
  for (const int channel : kChannels) flags |= Flag(channel);
  sim::DrawFrame(scene_, sim::Camera::kForward, 0, *frame_.get());

  for (const auto& [odd, answer] : cases) {
    ASSERT_EQ(Start(flags), 0);
    delivered_.clear();
    for (const int channel : kChannels) {
      SCOPED_TRACE(testing::Message()
                   << "odd frame " << static_cast<int>(odd) << ", channel " << channel);
      std::vector<uint64_t> taken;
      ASSERT_EQ(OfferGood(channel), 0);
      taken.push_back(count_);
      EXPECT_EQ(OfferOdd(channel, odd), answer);
      if (odd == Odd::kNone || odd == Odd::kLayoutUnset) taken.push_back(count_);
      Settle();
      for (int i = 0; i < OneIn(channel); ++i) {
        ASSERT_EQ(OfferGood(channel), 0);
        taken.push_back(count_);
        Settle();
      }
      std::vector<uint32_t> expected;
      for (size_t i = 0; i < taken.size(); i += OneIn(channel)) {
        expected.push_back(static_cast<uint32_t>(taken[i]));
      }
      EXPECT_EQ(ResultFrames(channel), expected);
    }
    StopAll();
  }
}

// A host whose counter sticks sends new frames under one count. The first is analysed and the next
// four are taken for the same frame offered again; from the sixth on the count tells nothing, and
// every frame goes on to the thinning, so that the results come again.
TEST_F(FrameRule, ACountThatStandsStillLeavesEveryChannelAnalysing) {
  constexpr int kFrames = 1 + 4 + 12;
  int flags = 0;
  for (const int channel : kChannels) flags |= Flag(channel);
  sim::DrawFrame(scene_, sim::Camera::kForward, 0, *frame_.get());
  ASSERT_EQ(Start(flags), 0);
  for (const int channel : kChannels) {
    SCOPED_TRACE(testing::Message() << "channel " << channel);
    constexpr uint64_t kStuck = 7;
    const _CarInfoInput car = {36, {}};
    for (int i = 0; i < kFrames; ++i) {
      frame_->count = kStuck;
      frame_->timestamp = 5'000'000 + uint64_t{40'000} * i;
      ASSERT_EQ(QmObjectEventDetect(static_cast<unsigned>(channel), frame_.get(), &car), 0);
      Settle();
    }
    // The first frame, then 12 that reach the thinning, of which those numbered 6 and 12 are kept
    // on a channel that keeps one in six.
    const size_t expected = OneIn(channel) == 1 ? 1 + 12 : 1 + 2;
    EXPECT_EQ(ResultFrames(channel), std::vector<uint32_t>(expected, kStuck));
  }
}

}  // namespace
