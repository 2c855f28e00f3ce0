/*
 * Checks two rules against tables: how a speed status follows from the previous status and a new
 * speed, and which functions a start plan leaves on when one model file is absent. The first table
 * is one history in which each row starts from the status before it, so its order matters. The
 * rows of the second stand alone, because each writes the model files afresh before removing its
 * own.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "adas_svc/core/layer_startup.h"
#include "adas_svc/core/speed_rules.h"
#include "platform/device.h"
#include "platform/files.h"
#include "sim/scene/device_files.h"

namespace zq::rpc {
namespace {

TEST(SpeedStatus, TellsANewJourneyFromSlowTraffic) {
  const std::pair<int, int> speed_and_status[] = {{0, 0},  {10, 2}, {20, 3}, {15, 3},
                                                  {14, 4}, {19, 4}, {20, 5}, {0, 1},
                                                  {25, 5}, {0, 1},  {5, 2},  {25, 3}};
  SpeedStatus status = kSpeedUnknown;
  // With a limit of 20, a speed of 25 gives 5 straight after a halt but 3 when status 2 came
  // between. Status 3 survives a drop to 15 and gives way at 14.
  for (const auto& [speed_kmh, expected] : speed_and_status) {
    status = NextSpeedStatus(status, speed_kmh, 20);
    EXPECT_EQ(status, expected) << speed_kmh;
  }
}

TEST(LayerPlan, AMissingModelDropsTheFunctionsThatNeedIt) {
  using On = _AlgoSwitchParms;
  const struct {
    const char* missing;
    uint8_t right_front_properties, load_properties;
    std::vector<uint8_t On::*> dropped;
  } cases[] = {
      {"dsm_face_detect", 0, 0, {&On::uDmsOn}},
      {"dsm_smoke_detect", 0, 0, {}},
      {"bsd_detect", 1, 0, {&On::uBsdLeftFrontOn, &On::uBsdRightRearOn, &On::uBsdLeftRearOn}},
      {"fisheye_bsd_detect_Nocar", 1, 0, {&On::uBsdRightFrontOn, &On::BsdFrontOn, &On::BsdRearOn}},
      {"fisheye_bsd_detect_Nocar", 5, 0, {}},
      {"fisheye_bsd_detect", 5, 0, {&On::BsdFrontOn, &On::BsdRearOn}},
      {"wheel_detect", 0, 0, {&On::uWrdOn}},
      {"head_detect", 0, 0, {}},
      {"water_detect", 0, 0, {}},
      {"water_detect", 0, 4, {&On::uLoadOn}},
      {"passenger_flow", 0, 0, {&On::uPassengerFrontOn, &On::uPassengerRearOn}},
  };
  for (const auto& [missing, right_front_properties, load_properties, dropped] : cases) {
    sim::WriteModelFiles("/var/run/qmmodel");
    platform::RemovePath(std::string("/var/run/qmmodel/") + missing + ".bin");
    FunctionChoice wanted{};
    // Starts with each switch at 1, so a zero in the plan is the plan's own doing.
    std::memset(&wanted.on, 1, sizeof wanted.on);
    wanted.init.BsdRightFront.uPro = right_front_properties;
    wanted.init.Obd.uPro = load_properties;

    On expected = wanted.on;
    expected.F360 = 0;  // this device has no surround calibration
    for (const auto function : dropped) expected.*function = 0;
    const LayerPlan plan = PlanLayerStart(wanted);
    // Comparing the whole struct also catches a function that was dropped without being listed.
    EXPECT_EQ(std::memcmp(&plan.switches, &expected, sizeof expected), 0) << missing;
  }
}

}  // namespace
}  // namespace zq::rpc
