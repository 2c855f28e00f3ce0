// Short drives that several system tests use to show that the service works.

#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>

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

inline std::vector<int> AlarmIds(const Terminal& terminal) {
  std::vector<int> ids;
  for (const Event& event : terminal.events()) {
    if (event.kind == Event::Kind::kAlarm) ids.push_back(event.alarm_id);
  }
  return ids;
}

inline int Alarms(const Terminal& terminal, int alarm_id) {
  const std::vector<int> ids = AlarmIds(terminal);
  return static_cast<int>(std::count(ids.begin(), ids.end(), alarm_id));
}

inline int Recognitions(const Terminal& terminal, int driver_id) {
  const std::vector<Event>& events = terminal.events();
  return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Event& event) {
    return event.kind == Event::Kind::kRecognition && event.values == std::vector{1, driver_id};
  }));
}

/// The payload of the requests that name a driver.
inline Bytes DriverId(uint32_t driver_id) {
  Bytes payload;
  AppendU32(payload, driver_id);
  return payload;
}

/// How far a long run is asked to go; 0 when it is not.
inline int FromEnvironment(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::stoi(text) : 0;
}

}  // namespace sim
