// The surround calibration's file: loaded, and a bird view composed from it.
//
// Input: the resolution type, a steering angle, then patches to a perfect calibration's block.

#include <gtest/gtest.h>

#include <cstring>

#include "adas/layer.h"
#include "platform/pool_frame.h"
#include "platform/testing.h"
#include "sim/scene/device_files.h"
#include "sim/surround/cameras.h"
#include "src/camera/calibration_block.h"
#include "src/pipeline/layer.h"
#include "src/surround/bird_view.h"
#include "tests/fuzz/fuzz_target.h"

namespace fuzz {
namespace {

using zq::platform::PoolFrame;

constexpr char kBlockPath[] = "/appset/block.bin";

bool HasUsableGeometry(const Bytes& file) {
  qm::camera::t_bv_init_params block;
  if (file.size() < sizeof block) return false;
  std::memcpy(&block, file.data(), sizeof block);
  return qm::camera::HasUsableGeometry(block);
}

}  // namespace

void Run(Input& input) {
  static const Bytes perfect = sim::surround::CalibrationBlock({}, sim::surround::MountCameras());
  static PoolFrame camera(sim::kFrameWidth, sim::kFrameHeight);
  static PoolFrame view(160, 180);
  const int blocks_before = zq::platform::testing::LiveBlocks();

  QmSetImageFusionResolutionType(input.U8() % qm::surround::kResolutionTypes);
  const auto steering_deg = static_cast<float>(input.I8());
  const Bytes file = input.Patched(perfect);
  sim::WriteDeviceFile(kBlockPath, std::string(file.begin(), file.end()));

  _ObjectEventDetectConfig config{};
  std::strcpy(config.szPathName[QM_PATH_SURROUND_BLOCK], kBlockPath);
  ASSERT_EQ(QmObjectEventDetectInit(&config, 1 << DATA_CHANNEL_SURROUND), 0);

  _HD_VIDEO_FRAME* const frames[] = {camera.get(), camera.get(), camera.get(), camera.get()};
  // Behind the exported entry, which would turn an exception into an ordinary refusal.
  const bool composed =
      qm::pipeline::Layer::Instance().surround_view().Compose(frames, view.get()) == 0;
  EXPECT_TRUE(composed ? HasUsableGeometry(file) : file != perfect);
  _QmAuxiliaryLines lines;
  for (const int mode : {0, 1}) QmGetDynamicAuxiliaryLine(mode, &lines, steering_deg);

  QmObjectEventDetectChannelUnInit(DATA_CHANNEL_SURROUND);
  EXPECT_EQ(zq::platform::testing::LiveBlocks(), blocks_before);
}

}  // namespace fuzz
