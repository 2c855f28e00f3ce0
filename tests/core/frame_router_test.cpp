#include "adas_svc/core/frame_router.h"

#include <gtest/gtest.h>

#include <cstring>

#include "adas/service.h"
#include "adas_svc/algo/shared_flags.h"
#include "adas_svc/base/feed_switch.h"

int ASI_OnEventInd(void*, uint32_t, const ASI_AlarmEvent*) { return 0; }

namespace zq::rpc {
namespace {

using Change = void (*)(FunctionChoice&);

FunctionChoice Everything() {
  FunctionChoice choice{};
  std::memset(&choice.on, 1, sizeof choice.on);
  choice.on.uVersion = 21;
  choice.on.F360 = 0;
  choice.init.Fid.uOn = 1;
  return choice;
}

void AsItIs(FunctionChoice&) {}
void Fisheyes(FunctionChoice& c) { c.init.BsdRightFront.uPro = c.init.BsdLeftFront.uPro = 3; }
void Panorama(FunctionChoice& c) {
  Fisheyes(c);
  c.on.F360 = 1;
}

/// The names of the objects that a frame reaches. The objects are made for the choice after
/// `change`, or, as when the host switches functions while they run, for everything.
std::string Reached(int camera_id, Change change, bool front_drivers_turn = true,
                    bool made_for_everything = false) {
  FunctionChoice choice = Everything();
  change(choice);
  const SharedRealTimeInfo real_time;
  AlgoObjects objects;
  CreateAlgoObjects(made_for_everything ? Everything() : choice,
                    {&real_time, std::make_shared<std::string>(), nullptr}, objects);
  DMS_CHANNEL_FRONT = front_drivers_turn;
  std::string names;
  for (const th_zq_algo* object : RouteFrame(camera_id, choice, objects)) {
    if (object != nullptr) names += (names.empty() ? "" : " ") + object->name();
  }
  return names;
}

TEST(FrameRouter, TakesEachCameraToItsObjects) {
  zq_svc_param_mgr::GetInstance()->InitAsiParam();
  const struct {
    int camera_id;
    Change change;
    const char* reached;
  } cases[] = {
      {-1, AsItIs, ""},
      {0, AsItIs, ""},
      {1, AsItIs, "adas"},
      {1, [](FunctionChoice& c) { c.on.uAdasOn = 0; }, ""},
      {2, AsItIs, "dms faceid"},
      {2, [](FunctionChoice& c) { c.on.uDmsOn = 0; }, "faceid"},
      {2, [](FunctionChoice& c) { c.init.Fid.uOn = 0; }, "dms"},
      {3, AsItIs, ""},
      {5, AsItIs, "bsd-left-rear"},
      {6, AsItIs, "bsd-right-rear"},
      {7, AsItIs, "bsd-front-fish"},
      {7, Panorama, ""},
      {8, AsItIs, "bsd-rear-fish"},
      {9, Panorama, "bsd-left-rear"},
      {10, AsItIs, "bsd-right-rear"},
      {11, AsItIs, "bsd-left-front"},
      {12, Fisheyes, "bsd-right-front-fish"},
      {12, Panorama, ""},
      {13, AsItIs, "wrongdoing"},
      {13, [](FunctionChoice& c) { c.init.Wrd.uPro = 1; }, "wrongdoingEx"},
      {14, AsItIs, "overboard"},
      {14, [](FunctionChoice& c) { c.init.Obd.uPro = 6; }, "Cargo"},
      {14, [](FunctionChoice& c) { c.init.Obd.uPro = 4; }, "WaterDetect"},
      {15, Fisheyes, "bsd-front-fish"},
      {15, [](FunctionChoice& c) { c.on.uVersion = 16; }, ""},
      {16, Fisheyes, ""},
      {16, Panorama, "bsd-right-front-fish"},
      {17, Panorama, "bsd-rear-fish"},
      {18, Fisheyes, "bsd-left-front-fish"},
      {18, [](FunctionChoice& c) { c.on.F360 = 1; }, ""},
      {19, AsItIs, ""},
      {20, AsItIs, "PassengerFront"},
      {20, [](FunctionChoice& c) { c.on.uVersion = 20; }, ""},
      {21, AsItIs, "PassengerRear"},
      {21, [](FunctionChoice& c) { c.init.PassengerRear.uPro = 1; }, ""},
      {22, AsItIs, ""},
      {31, AsItIs, ""},
  };
  for (const auto& [camera_id, change, reached] : cases) {
    EXPECT_EQ(Reached(camera_id, change), reached) << "camera " << camera_id;
  }

  EXPECT_EQ(Reached(2, AsItIs, false), "");
  EXPECT_EQ(Reached(19, AsItIs, false), "dms faceid");
}

// Monitoring left the rear camera's turn behind when it stopped, or stopped using the rear camera.
TEST(FrameRouter, IdentificationKeepsTheFrontDriverCameraWhenMonitoringStopsTakingTurns) {
  zq_svc_param_mgr::GetInstance()->InitAsiParam();
  const auto no_monitoring = [](FunctionChoice& c) { c.on.uDmsOn = 0; };
  const auto no_rear_camera = [](FunctionChoice& c) { c.on.DmsR = 0; };
  const struct {
    Change change;
    bool made_for_everything;
    const char* front;
    const char* rear;
  } cases[] = {
      {no_monitoring, true, "faceid", ""},
      {no_monitoring, false, "faceid", ""},
      {no_rear_camera, true, "dms faceid", ""},
      {no_rear_camera, false, "dms faceid", ""},
  };
  for (const auto& c : cases) {
    const int index = static_cast<int>(&c - cases);
    EXPECT_EQ(Reached(2, c.change, false, c.made_for_everything), c.front) << index;
    EXPECT_EQ(Reached(19, c.change, false, c.made_for_everything), c.rear) << index;
  }
}

// A window of request 58 that holds monitoring back (the speed has not been in it for 3 s) keeps
// it from changing turns; the front camera is then the driver camera, and once monitoring is fed
// again the turns go on from where they stood.
TEST(FrameRouter, IdentificationKeepsTheFrontDriverCameraWhileMonitoringIsHeldBack) {
  zq_svc_param_mgr::GetInstance()->InitAsiParam();
  zq_Algo_Feed_Switch& feed = *zq_Algo_Feed_Switch::GetInstance();
  feed.AddDetectAlgo(kFeedDms, 20, 120);  // not fed until the speed has stayed in it
  EXPECT_EQ(Reached(2, AsItIs, false), "dms faceid");
  EXPECT_EQ(Reached(19, AsItIs, false), "");

  feed.ReplaceWindows(CVemla_CtrlAlgoFeed{});  // No windows: monitoring is fed.
  EXPECT_EQ(Reached(2, AsItIs, false), "");
  EXPECT_EQ(Reached(19, AsItIs, false), "dms faceid");
}

}  // namespace
}  // namespace zq::rpc
