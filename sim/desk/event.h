// What the service tells a host, decoded.

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "adas/service.h"
#include "sim/host_channel/host_channel.h"
#include "sim/scene/scene.h"

namespace sim {

// The first id of each ASI_AlarmGroup.
inline constexpr int kFirstDriverAlarm = 6;
inline constexpr int kFirstRoadAlarm = 43;
inline constexpr int kFirstBlindSpotAlarm = 96;

// The items of indication 61 by which the service asks for a frame rate: of the blind-spot
// cameras, and of the door cameras that count passengers.
inline constexpr int kBlindSpotRateItem = 21;
inline constexpr int kDoorRateItem = 4;

/// Whether a request by that item is for the camera.
bool IsRateFor(int item, Camera camera);

/// An alarm, or a report that is worth a line in a time line.
struct Event {
  enum class Kind {
    kAlarm,
    kFrameRate,    // values: the item (above), frames a second
    kPassengers,   // front door on and off, rear door on and off
    kCargo,        // state, closing, lifting, type
    kRecognition,  // match code, driver id
  };

  double t_s = 0;  // scene time; negative during the start
  Kind kind = Kind::kAlarm;
  int alarm_id = 0;
  int attribute = 0;
  int flag = 0;
  std::vector<int> values{};
};

Event AlarmEvent(const ASI_AlarmEvent& alarm, double t_s);
std::optional<Event> ReportEvent(const Message& message, double t_s);

/// As scene files and the JSON output name it.
const char* NameOf(Event::Kind kind);
std::string InWords(const Event& event);

/// What the service last said that it sees, in camera pixels.
struct Overlay {
  struct Segment {
    Point from, to;
  };

  /// Ignores messages of other kinds.
  void Update(const Message& message);

  std::vector<Box> targets;
  std::vector<Segment> lanes;
  std::vector<Point> face;
  std::vector<Box> blind_spot;
};

}  // namespace sim
