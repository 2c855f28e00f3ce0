/*
 * Runs the manager on simulated device files to check what calibration messages store, and
 * separately checks which algorithm objects pausing and resuming reach. The fixture waits for
 * initialisation to finish before a test sends its message. Results are read back from the shared
 * parameters, so each calibration test first puts a known value there.
 */
#include "adas_svc/core/algo_manager.h"

#include <gmock/gmock.h>

#include <cstring>

#include "platform/clock_control.h"
#include "platform/testing.h"
#include "sim/scene/device_files.h"
#include "sim/scene/face.h"
#include "sim/scene/scripted_networks.h"
#include "tests/support/own_process.h"

namespace zq::rpc {
namespace {

/// A manager whose forward and driver functions run, with no frames coming. The service makes
/// the run copies of the device's files once per process, so each test has a process of its own.
class AlgoManager : public testing::Test {
 protected:
  AlgoManager() {
    sim::PlayScene({});
    sim::WriteModelFiles("/appset/qmconfig/qmmodel");
    sim::WriteHeadPoseFiles("/appset/qmconfig/data_68kp");
    sim::WriteFactorySettings("/appset/qmconfig/adas_track.bin", {});
    platform::SetClockRate(100);
    // The optional delays construction until the files are written and the clock rate is set.
    manager_.emplace(nullptr, std::make_shared<SharedRealTimeInfo>());
    manager_->OnMsg(e_ZQ_SVC_MSG_INIT_ALGO, nullptr);
    while (!manager_->IsInitFinished()) osal::sleep_ms(100);
  }

  // The status is reset first, so DONE can come only from this message; reading it at once relies
  // on OnMsg finishing the calibration before it returns.
  int StatusAfterForwardCalibration(int vanish_x, int vanish_y) {
    LockedParams()->SetAdasCalibStatus(ASI_CALIB_PENDING);
    LockedParams()->SetAdasCalibVanish(vanish_x, vanish_y);
    manager_->OnMsg(e_ZQ_SVC_MSG_CALIB_ADAS, nullptr);
    return LockedParams()->GetAdasCalibStatus();
  }

  std::optional<zq_svc_adasdms_frame> manager_;
};

TEST_F(AlgoManager, TheForwardCameraCountsAsCalibratedOnlyWhenItIs) {
  test::RunInOwnProcess([&] {
    EXPECT_EQ(StatusAfterForwardCalibration(1270, 710), ASI_CALIB_DONE);
    EXPECT_EQ(StatusAfterForwardCalibration(1271, 710), ASI_CALIB_PENDING);
    EXPECT_EQ(StatusAfterForwardCalibration(640, 9), ASI_CALIB_PENDING);

    // DONE also depends on the write: while writes fail, a point within range stays pending, and
    // the same point passes once they work again.
    platform::testing::Fail(platform::testing::Call::kFileWrite, 0, platform::testing::kForever);
    EXPECT_EQ(StatusAfterForwardCalibration(640, 360), ASI_CALIB_PENDING) << "the disk is full";
    platform::testing::ClearFailures();
    EXPECT_EQ(StatusAfterForwardCalibration(640, 360), ASI_CALIB_DONE);
  });
}

TEST_F(AlgoManager, ADriverCalibrationThatTimesOutLeavesTheStoredOne) {
  test::RunInOwnProcess([&] {
    ASSERT_TRUE(manager_->objects().m_spThDms);
    // No frames are coming, so the calibration has nothing to measure; 12 and -4 would reveal an
    // overwrite.
    const Alg_Dms_CalibInfo earlier{ASI_CALIB_PENDING, 12, -4};
    LockedParams()->SetDmsCalibInfo(&earlier);
    manager_->OnMsg(e_ZQ_SVC_MSG_CALIB_DMS, nullptr);
    const Alg_Dms_CalibInfo stored = *LockedParams()->GetDmsCalibInfo();
    EXPECT_THAT(stored, testing::FieldsAre(ASI_CALIB_PENDING, 12, -4));
  });
}

TEST(AlgoObjects, APauseSparesTheLoadTheDoorsAndIdentification) {
  zq_svc_param_mgr::GetInstance()->InitAsiParam();
  FunctionChoice everything{};
  // This fills every byte with 1, the version's included, so the version is assigned afterwards.
  std::memset(&everything.on, 1, sizeof everything.on);
  everything.on.uVersion = 21;
  everything.init.Fid.uOn = 1;
  const SharedRealTimeInfo real_time;
  AlgoObjects all;
  CreateAlgoObjects(everything, {&real_time, std::make_shared<std::string>(), nullptr}, all);
  // Objects are visited in this order, which the ElementsAre checks depend on.
  const auto for_all = [&](auto action) {
    ForExisting(action, all.m_spThAdas, all.m_spThDms, all.m_spThFaceid, all.BlindSpots(),
                all.m_spThWrd, all.m_spThObd, all.m_spThPassengerFront, all.m_spThPassengerRear);
  };
  const auto names_of = [&](bool paused) {
    std::vector<std::string> names;
    for_all([&](const th_zq_algo& object) {
      if (object.IsPaused() == paused) names.push_back(object.name());
    });
    return names;
  };

  all.PauseWarnings();
  EXPECT_THAT(names_of(false),
              testing::ElementsAre("faceid", "overboard", "PassengerFront", "PassengerRear"));
  // Pausing everything first shows that ResumeAll also wakes objects PauseWarnings had spared,
  // such as overboard, but leaves faceid paused.
  for_all([](th_zq_algo& object) { object.Pause(); });
  all.ResumeAll();
  EXPECT_THAT(names_of(true), testing::ElementsAre("faceid"));
}

}  // namespace
}  // namespace zq::rpc
