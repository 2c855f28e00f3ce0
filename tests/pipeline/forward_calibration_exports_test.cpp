#include <chrono>
#include <future>

#include "adas/camera_learning.h"
#include "adas/forward_calibration.h"
#include "platform/clock_control.h"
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

// The host saves what was learnt while the vehicle drives. The save pauses a second for the flash
// to settle, here for as long as the clock is held; meanwhile the forward channel goes on
// delivering its frames, and the other forward entries answer.
TEST_F(ForwardCalibrationExports, FramesAreDeliveredAndEntriesAnswerDuringASave) {
  constexpr double kStepS = 0.12;
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_ADAS)), 0);
  Play(DATA_CHANNEL_ADAS, 0, 3 * kStepS, kStepS);
  zq::platform::HoldClock();
  ASSERT_FALSE(zq::platform::WaitForSleepers(1, 0)) << "only the save may pause";

  const _QmSelfCailInfo learnt{2, 1000, 662, 348, 1};
  std::future<int> save =
      std::async(std::launch::async, [&learnt] { return QmProcessGenGSettingsBuf(&learnt); });
  std::future<int> vanishing_point;
  // Whatever happens below, the save ends before the test waits for the calls in flight.
  const struct EndThePause {
    ~EndThePause() { zq::platform::AdvanceClock(2'000'000); }
  } end_the_pause;
  ASSERT_TRUE(zq::platform::WaitForSleepers(1, 20'000)) << "the save never paused";

  const size_t before = delivered_.size();
  constexpr int kFrames = 5;
  for (int i = 0; i < kFrames; ++i) {
    ASSERT_EQ(Offer(DATA_CHANNEL_ADAS, (3 + i) * kStepS), 0);
    ASSERT_TRUE(zq::platform::WaitUntilIdle(20'000)) << "the forward worker is held up";
  }
  EXPECT_EQ(delivered_.size(), before + kFrames);
  vanishing_point = std::async(std::launch::async, [] {
    _CalibrationPoint point{};
    return QmGetVanishPoint(&point);
  });
  ASSERT_EQ(vanishing_point.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(vanishing_point.get(), 0);
  ASSERT_EQ(save.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "the save must still be pausing";

  zq::platform::AdvanceClock(1'000'000);
  EXPECT_EQ(save.get(), 0);
  EXPECT_EQ(QmGetSelfCalibrationStatus(), 1);
}

}  // namespace
