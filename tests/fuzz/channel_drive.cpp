#include "tests/fuzz/channel_drive.h"

#include <gmock/gmock.h>

#include <iterator>
#include <utility>

#include "platform/clock_control.h"
#include "platform/testing.h"
#include "sim/scene/scripted_networks.h"
#include "src/pipeline/channel_table.h"

namespace fuzz {
namespace {

auto IsCountUpTo(int limit) { return testing::AllOf(testing::Ge(0), testing::Le(limit)); }

}  // namespace

ChannelDrive& ChannelDrive::Instance() {
  static ChannelDrive drive;
  return drive;
}

// The first scene registers the scripted networks, which would undo a target's replacements.
ChannelDrive::ChannelDrive() { sim::PlayScene({}); }

void ChannelDrive::Drive(int channel, sim::Scene scene, int frames, double step_s,
                         const std::function<void(int)>& before_frame) {
  const int blocks_before = zq::platform::testing::LiveBlocks();
  scene_ = std::move(scene);
  if (Start(Flag(channel)) == 0) {
    for (int frame = 0; frame < frames; ++frame) {
      if (before_frame) before_frame(frame);
      zq::platform::AdvanceClock(static_cast<uint64_t>(step_s * 1e6));
      PlayFrame(channel, frame * step_s);
    }
  }
  StopAll();
  EXPECT_EQ(zq::platform::testing::LiveBlocks(), blocks_before);
  EXPECT_EQ(zq::platform::testing::OpenNetworks(), 0);
}

void ChannelDrive::PlayFrame(int channel, double t_s) {
  delivered_.clear();
  lanes_.reset();
  for (uint32_t i = 0; i < qm::pipeline::FindChannelInfo(channel)->keep_one_in; ++i) {
    ASSERT_EQ(Offer(channel, t_s), 0);
  }
  Settle();
  // A worker catches exceptions, and drops the frame.
  ASSERT_FALSE(delivered_.empty()) << "no result at " << t_s << " s";
  ExpectResultsInBounds();
}

void ChannelDrive::ExpectResultsInBounds() const {
  const _ObjectTrackEventResult& result = Last();
  ASSERT_THAT(result.nObjectNumber, IsCountUpTo(QM_MAX_RESULT_OBJECTS));
  EXPECT_THAT(result.nFaceLandMarkNum, IsCountUpTo(QM_FACE_LANDMARKS));
  if (!lanes_) return;
  EXPECT_THAT(lanes_->nPointCount, testing::Each(IsCountUpTo(std::size(lanes_->nPointX[0]))));
}

}  // namespace fuzz
