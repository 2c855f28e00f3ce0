// Short drives that several system tests use to show that the service works.

#pragma once

#include <algorithm>

#include "sim/desk/terminal.h"

namespace sim {

inline constexpr int kSmokingAlarm = 9;
inline constexpr int kCollisionAlarm = 44;

/// At 50 km/h toward a standing car, with a driver who smokes. Both alarms are due by 3 s.
inline Scene CarelessDrive() {
  Scene scene;
  scene.speed_kmh = 50;
  scene.road_users.push_back({Kind::kCar, 65});
  scene.driver.cigarette = 1;
  return scene;
}
inline constexpr double kCarelessDriveS = 3;

inline int Alarms(const Terminal& terminal, int alarm_id) {
  const std::vector<Event>& events = terminal.events();
  return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Event& event) {
    return event.kind == Event::Kind::kAlarm && event.alarm_id == alarm_id;
  }));
}

}  // namespace sim
