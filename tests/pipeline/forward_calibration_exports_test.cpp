#include <atomic>
#include <thread>

#include "adas/camera_learning.h"
#include "adas/forward_calibration.h"
#include "src/common/forward_state.h"
#include "tests/pipeline/layer_rig.h"

namespace {

using ForwardCalibrationExports = LayerRig;

// A host keeps the learnt mounting across restarts of the layer: the settings file holds the
// vanishing point and the heading, and the host stores and hands back the learning's progress.
TEST_F(ForwardCalibrationExports, ALearntVanishingPointAndHeadingSurviveARestart) {
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
  _QM_POINT vanishing{};
  float heading_rad = 0;
  QmGetCriticalParams(&vanishing, &heading_rad);
  ASSERT_NE(vanishing.x, 331) << "the learnt values must differ from those at the start";

  // What the heading learner leaves in the live settings: working pixels, the principal point in
  // source pixels, and the camera's yaw in radians.
  _QM_SETTINGS& live = *qm::qmGetSettings();
  live.ptVanishing = {331, 174};
  live.pfCameParam[2] = 662;
  live.pfCameParam[5] = 348;
  live.fGroundPerColumn = 0.021f;
  const _QmSelfCailInfo learnt{2, 1000, 662, 348, 1};
  ASSERT_EQ(SetSelfCailInfo(&learnt), 0);
  _QmSelfCailInfo kept{};
  GetSelfCailInfo(&kept);
  ASSERT_EQ(QmProcessGenGSettingsBuf(&kept), 0);
  EXPECT_EQ(QmGetSelfCalibrationStatus(), 1);

  StopAll();
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
  QmGetCriticalParams(&vanishing, &heading_rad);
  EXPECT_EQ(vanishing.x, 331);
  EXPECT_EQ(vanishing.y, 174);
  EXPECT_FLOAT_EQ(heading_rad, 0.021f);
  EXPECT_EQ(QmGetSelfCalibrationStatus(), 1);

  ASSERT_EQ(SetSelfCailInfo(&kept), 0);
  _QmSelfCailInfo restored{};
  GetSelfCailInfo(&restored);
  EXPECT_EQ(restored.nStatus, 2);
  EXPECT_EQ(restored.nFinishTimes, 1000);
  EXPECT_EQ(restored.nVanishX, 662);
  EXPECT_EQ(restored.nVanishY, 348);
  EXPECT_EQ(restored.nGesttingSaveFlag, 1);
}

// The host saves what was learnt while the vehicle drives: the forward worker, which reads and
// refines the live settings in every frame, goes on with its frames around the save.
TEST_F(ForwardCalibrationExports, SavesTheLearntSettingsWhileFramesFlow) {
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
  std::atomic<int> accepted{0};
  std::atomic<bool> done{false};
  std::thread camera([&] {
    for (double t_s = 0; !done; t_s += kFrameS) {
      accepted += Offer(DATA_CHANNEL_ADAS, t_s) == 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  for (const int before = accepted; accepted < before + 3;) std::this_thread::yield();

  const _QmSelfCailInfo learnt{2, 1000, 662, 348, 1};
  EXPECT_EQ(QmProcessGenGSettingsBuf(&learnt), 0);
  EXPECT_EQ(QmGetSelfCalibrationStatus(), 1);
  for (const int before = accepted; accepted < before + 3;) std::this_thread::yield();
  done = true;
  camera.join();
  Settle();
  EXPECT_FALSE(delivered_.empty()) << "the forward channel delivered no frame";
}

}  // namespace
