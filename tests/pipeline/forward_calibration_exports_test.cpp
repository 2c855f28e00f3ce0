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

}  // namespace
