// A host whose frame count moves more coarsely than its frames, with sound stamps, as a count
// taken from a slower tick gives it: the collision warning comes as with a count that rises by
// frame.

#include <gtest/gtest.h>

#include "sim/desk/drive.h"
#include "tests/system/drives.h"

namespace sim {
namespace {

/// At 50 km/h toward a car standing 100 m ahead, which is reached at 7.2 s; the warning is due at
/// a time to collision of 2.0 to 2.7 s.
Drive StoppedCar() {
  Drive drive;
  drive.duration_s = 6;
  drive.scene.speed_kmh = 50;
  drive.scene.road_users.push_back({Kind::kCar, 100});
  drive.terminal.functions = {"forward"};
  drive.terminal.settings = {{"collision_ds", 24}};
  Expectation collision;
  collision.alarm_id = kCollisionAlarm;
  collision.ttc_s = {2.0, 2.7};
  drive.expect = std::vector{collision};
  return drive;
}

TEST(FrameCount, ThatMovesEverySecondOrFifthFrameCostsNoWarning) {
  for (const int every : {1, 2, 5}) {
    SCOPED_TRACE(testing::Message() << "the count moves every " << every << " frames");
    Drive drive = StoppedCar();
    drive.terminal.count_moves_every = every;
    Terminal terminal(drive.terminal, drive.scene);
    terminal.Boot();
    terminal.RunUntil(drive.duration_s);
    for (const std::string& failure : Failures(drive, terminal.events())) ADD_FAILURE() << failure;
    for (const Event& event : terminal.events()) {
      if (event.kind == Event::Kind::kAlarm && event.alarm_id == kCollisionAlarm) {
        RecordProperty("ttc_s_every_" + std::to_string(every),
                       std::to_string(TruthAt(drive.scene, event.t_s).ttc_s));
        break;
      }
    }
  }
}

}  // namespace
}  // namespace sim
