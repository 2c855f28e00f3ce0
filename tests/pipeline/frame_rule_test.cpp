// Which frames a channel takes: the camera's whole 1280 x 720 NV12 picture, packed, in the pool,
// each frame once. The same rule on every kind of channel, thinned or not, whole or windowed.

#include <algorithm>
#include <cstring>
#include <functional>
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
  // a frame between; the forward camera one frame per 0.12 s, at 25 a second one in three.
  static constexpr int kChannels[] = {DATA_CHANNEL_ADAS, DATA_CHANNEL_BSD_RIGHT_REAR,
                                      DATA_CHANNEL_DSM,  DATA_CHANNEL_FISHEYE_FRONT,
                                      DATA_CHANNEL_BELT, DATA_CHANNEL_CARGO};
  static constexpr int OneIn(int channel) {
    if (channel == DATA_CHANNEL_ADAS) return 3;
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
// a frame that is not taken has no place in that count; on the forward camera, for the first
// frame 0.12 s after the one before.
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
      // The forward camera's pace goes by the stamps, which a refused frame moved on too.
      std::vector<uint32_t> expected;
      for (size_t i = 0; i < taken.size(); ++i) {
        const bool kept = channel == DATA_CHANNEL_ADAS
                              ? expected.empty() || taken[i] - expected.back() >= 3
                              : i % OneIn(channel) == 0;
        if (kept) expected.push_back(static_cast<uint32_t>(taken[i]));
      }
      EXPECT_EQ(ResultFrames(channel), expected);
    }
    StopAll();
  }
}

// A capture carries its stamp: under a stamp that moved it is a new frame whatever its count.
// Under the same stamp it is the same capture, for up to four frames in a row with the same count
// and for one with a new count. Past those, or with stamps of 0, the count tells in the same way.
// The new frames then go on to the thinning as any others do. Frames are 40 ms apart where the
// stamps move.
TEST_F(FrameRule, AFrameIsTheOneBeforeOnlyUnderItsStamp) {
  constexpr int kFrames = 17;
  constexpr uint64_t kStuck = 7;
  const auto sound = [](int i) { return 5'000'000 + uint64_t{40'000} * i; };
  const auto rising = [](int i) { return uint64_t(100 + i); };
  const struct {
    const char* name;
    std::function<uint64_t(int)> stamp, count;
    std::vector<int> repeats;  // the frames that are the one before offered again
  } cases[] = {
      {"count stands still", sound, [](int) { return kStuck; }, {}},
      {"count moves every second frame", sound, [](int i) { return uint64_t(100 + i / 2); }, {}},
      {"count 0", sound, [](int) { return uint64_t{0}; }, {}},
      {"each capture twice with a new count",
       [&](int i) { return sound(i / 2); },
       rising,
       {1, 3, 5, 7, 9, 11, 13, 15}},
      {"each capture twice with a count of 0",
       [&](int i) { return sound(i / 2); },
       [](int) { return uint64_t{0}; },
       {1, 3, 5, 7, 9, 11, 13, 15}},
      {"stamp stands still", [](int) { return uint64_t{5'000'000}; }, rising, {1}},
      {"stamp and count stand still",
       [](int) { return uint64_t{5'000'000}; },
       [](int) { return kStuck; },
       {1, 2, 3, 4}},
      {"stamp 0, count stands still",
       [](int) { return uint64_t{0}; },
       [](int) { return kStuck; },
       {1, 2, 3, 4}},
      {"stamp 0, count moves every second frame",
       [](int) { return uint64_t{0}; },
       [](int i) { return uint64_t(100 + i / 2); },
       {1, 3, 5, 7, 9, 11, 13, 15}},
      {"stamp and count 0", [](int) { return uint64_t{0}; }, [](int) { return uint64_t{0}; }, {}},
  };
  int flags = 0;
  for (const int channel : kChannels) flags |= Flag(channel);
  sim::DrawFrame(scene_, sim::Camera::kForward, 0, *frame_.get());
  const _CarInfoInput car = {36, {}};
  for (const auto& [name, stamp, count, repeats] : cases) {
    ASSERT_EQ(Start(flags), 0);
    delivered_.clear();
    for (const int channel : kChannels) {
      SCOPED_TRACE(testing::Message() << name << ", channel " << channel);
      std::vector<uint32_t> expected;
      int new_frames = 0;
      for (int i = 0; i < kFrames; ++i) {
        frame_->count = count(i);
        frame_->timestamp = stamp(i);
        ASSERT_EQ(QmObjectEventDetect(static_cast<unsigned>(channel), frame_.get(), &car), 0);
        Settle();
        const bool again = std::find(repeats.begin(), repeats.end(), i) != repeats.end();
        // Without stamps to time it, the forward camera analyses every frame.
        const bool timed = stamp(kFrames - 1) != stamp(0);
        const int one_in = channel == DATA_CHANNEL_ADAS && !timed ? 1 : OneIn(channel);
        if (!again && new_frames++ % one_in == 0) {
          expected.push_back(static_cast<uint32_t>(frame_->count));
        }
      }
      EXPECT_EQ(ResultFrames(channel), expected);
    }
    StopAll();
  }
}

}  // namespace
