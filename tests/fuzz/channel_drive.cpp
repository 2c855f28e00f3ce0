#include "tests/fuzz/channel_drive.h"

#include <gmock/gmock.h>

#include <iterator>
#include <utility>

#include "platform/clock_control.h"
#include "platform/testing.h"
#include "sim/scene/scripted_networks.h"
#include "src/pipeline/channel_table.h"
#include "src/pipeline/frame_pace.h"

namespace fuzz {
namespace {

auto IsCountUpTo(int limit) { return testing::AllOf(testing::Ge(0), testing::Le(limit)); }

}  // namespace

ChannelDrive& ChannelDrive::Instance() {
  static ChannelDrive drive;
  return drive;
}

// The first scene registers the scripted networks, which would undo a target's replacements.
// Each frame offered is a capture of its own, 1 us after the one before where the scene time stands
// still, so that a channel that looks at one frame in several gets that many.
ChannelDrive::ChannelDrive() {
  sim::PlayScene({});
  stamp_ = [this](double t_s) { return SceneStampUs(t_s) + ++offers_; };
}

void ChannelDrive::Drive(int channel, sim::Scene scene, int frames, double step_s,
                         const std::function<void(int)>& before_frame) {
  const int blocks_before = zq::platform::testing::LiveBlocks();
  scene_ = std::move(scene);
  // Steps of less than 1 ms are no steps of the stamps, and leave the pace to the host.
  const qm::pipeline::ChannelInfo& info = *qm::pipeline::FindChannelInfo(channel);
  const bool every_frame_analysed =
      step_s < 0.001 ||
      step_s * 1e6 + qm::pipeline::FramePace::kEarlyUs >= static_cast<double>(info.frame_time_us);
  if (Start(Flag(channel)) == 0) {
    for (int frame = 0; frame < frames; ++frame) {
      if (before_frame) before_frame(frame);
      zq::platform::AdvanceClock(static_cast<uint64_t>(step_s * 1e6));
      PlayFrame(channel, frame * step_s, every_frame_analysed);
    }
  }
  StopAll();
  EXPECT_EQ(zq::platform::testing::LiveBlocks(), blocks_before);
  EXPECT_EQ(zq::platform::testing::OpenNetworks(), 0);
}

void ChannelDrive::PlayFrame(int channel, double t_s, bool expect_result) {
  delivered_.clear();
  lanes_.reset();
  for (uint32_t i = 0; i < qm::pipeline::FindChannelInfo(channel)->keep_one_in; ++i) {
    ASSERT_EQ(Offer(channel, t_s), 0);
  }
  Settle();
  // A worker catches exceptions, and drops the frame.
  if (expect_result) {
    ASSERT_FALSE(delivered_.empty()) << "no result at " << t_s << " s";
  }
  if (!delivered_.empty()) ExpectResultsInBounds();
}

void ChannelDrive::ExpectResultsInBounds() const {
  const _ObjectTrackEventResult& result = Last();
  ASSERT_THAT(result.nObjectNumber, IsCountUpTo(QM_MAX_RESULT_OBJECTS));
  EXPECT_THAT(result.nFaceLandMarkNum, IsCountUpTo(QM_FACE_LANDMARKS));
  if (!lanes_) return;
  EXPECT_THAT(lanes_->nPointCount, testing::Each(IsCountUpTo(std::size(lanes_->nPointX[0]))));
}

}  // namespace fuzz
