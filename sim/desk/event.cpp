/*
 * Turns what the service raises and sends into events, phrases and overlay shapes. Alarms come
 * through AlarmEvent and channel indications through ReportEvent; both give an Event whose kind
 * decides how InWords reads its values. Overlay::Update is fed the same messages on its own path
 * and keeps the last shapes of each sort. The order of an event's values is a contract between
 * ReportEvent, InWords and Terminal, which reads a frame rate from them.
 */
#include "sim/desk/event.h"

#include <map>

#include "sim/desk/terminal_setup.h"

namespace sim {
namespace {

constexpr int kAnyAttribute = -1;
constexpr int kDriverPresence = 14;  // told apart by its flag

// Keyed by alarm id and attribute. An entry with kAnyAttribute serves the attributes that have
// none of their own: {7, 2} is yawning, while {7, 1} falls back to closed eyes.
const std::map<std::pair<int, int>, const char*> kAlarmWords = {
    {{7, kAnyAttribute}, "drowsy driver: eyes closed"},
    {{7, 2}, "drowsy driver: yawning"},
    {{8, kAnyAttribute}, "driver on the phone"},
    {{9, kAnyAttribute}, "driver smoking"},
    {{10, kAnyAttribute}, "driver looking away"},
    {{11, kAnyAttribute}, "driver absent"},
    {{12, kAnyAttribute}, "hands off the wheel"},
    {{13, kAnyAttribute}, "driver camera covered"},
    {{21, kAnyAttribute}, "seat belt not worn (cabin camera)"},
    {{23, kAnyAttribute}, "driver changed"},
    {{26, kAnyAttribute}, "driver out of the camera's view"},
    {{27, kAnyAttribute}, "driver's eyes hidden"},
    {{28, kAnyAttribute}, "phone in hand (cabin camera)"},
    {{29, kAnyAttribute}, "load above the box's side"},
    {{31, kAnyAttribute}, "seat belt not worn"},
    {{44, kAnyAttribute}, "forward collision"},
    {{45, 1}, "lane departure to the left"},
    {{45, 2}, "lane departure to the right"},
    {{46, kAnyAttribute}, "following too closely"},
    {{47, kAnyAttribute}, "pedestrian ahead"},
    {{47, 1}, "crosswalk ahead"},
    {{47, 2}, "person on the crosswalk"},
    {{51, kAnyAttribute}, "road camera covered"},
    {{79, kAnyAttribute}, "collision at low speed"},
    {{97, kAnyAttribute}, "blind spot behind"},
    {{98, kAnyAttribute}, "blind spot on the left"},
    {{99, kAnyAttribute}, "blind spot on the right"},
    {{100, kAnyAttribute}, "blind spot in front"},
    {{128, kAnyAttribute}, "water tank empty"},
};

// Low byte first: the bytes 0x2C, 0x01 give 300.
int ReadU16(const Bytes& bytes, size_t offset) {
  return bytes.at(offset) | bytes.at(offset + 1) << 8;
}

/// The first fields of each element of a repeated field, as signed numbers.
std::vector<std::vector<double>> Elements(const Message& message, uint32_t field,
                                          uint32_t numbers) {
  std::vector<std::vector<double>> elements;
  for (const Bytes& blob : FieldReader(message.body.value_or(Bytes())).Blobs(field)) {
    const FieldReader element(blob);
    std::vector<double>& values = elements.emplace_back();
    // Field numbers start at 1, so field i lands at index i - 1, and callers may index up to
    // numbers - 1 unchecked. The cast restores the sign: 4294967295 becomes -1.
    for (uint32_t i = 1; i <= numbers; ++i)
      values.push_back(static_cast<int32_t>(element.Number(i)));
  }
  return elements;
}

}  // namespace

bool IsRateFor(int item, Camera camera) {
  switch (item) {
    case kBlindSpotRateItem:
      // Depends on the order of Camera's enumerators: one added between these two would follow the
      // blind-spot rate as well.
      return camera >= Camera::kRightRear && camera <= Camera::kFisheyeLeft;
    case kDoorRateItem:
      return camera == Camera::kFrontDoor || camera == Camera::kRearDoor;
    default:
      return false;
  }
}

Event AlarmEvent(const ASI_AlarmEvent& alarm, double t_s) {
  // Numbers start anew in each group, so the group's first id keeps them apart: road alarm 2
  // becomes 43 + 2 = 45, a lane departure. A group that is neither driver nor road counts as blind
  // spot.
  const int first_id = alarm.group == ASI_ALARM_GROUP_DRIVER ? kFirstDriverAlarm
                       : alarm.group == ASI_ALARM_GROUP_ROAD ? kFirstRoadAlarm
                                                             : kFirstBlindSpotAlarm;
  return {t_s, Event::Kind::kAlarm, first_id + alarm.number, alarm.attribute, alarm.flag};
}

std::optional<Event> ReportEvent(const Message& message, double t_s) {
  if (message.header.type != kIndication) return {};
  const Bytes& data = message.payload;
  const auto report = [t_s](Event::Kind kind, std::vector<int> values) {
    return Event{t_s, kind, 0, 0, 0, std::move(values)};
  };
  switch (message.common_id) {
    case kInformation: {
      // Behind a 4-byte head, one item: its id, its length and its value.
      const bool is_frame_rate =
          ReadU16(data, 4) == kDoorRateItem || ReadU16(data, 4) == kBlindSpotRateItem;
      if (!is_frame_rate) return {};
      // The value follows the 4-byte head, 2 bytes of id and 2 of length, hence offset 8.
      // Terminal::Collect passes the pair on to FollowRate in this order.
      return report(Event::Kind::kFrameRate, {ReadU16(data, 4), data.at(8)});
    }
    case kPassengerCounts:
      return report(Event::Kind::kPassengers,
                    {ReadU16(data, 4), ReadU16(data, 6), ReadU16(data, 8), ReadU16(data, 10)});
    case kCargoState:
      return report(Event::Kind::kCargo, {data.at(2), data.at(3), data.at(4), data.at(5)});
    case kRecognition:
      return report(Event::Kind::kRecognition, {static_cast<int32_t>(ReadU32(data, 0)),
                                                static_cast<int32_t>(ReadU32(data, 12))});
    default:
      return {};
  }
}

const char* NameOf(Event::Kind kind) {
  // Indexed by the enumerator's value, so the names must keep the order of Event::Kind.
  constexpr const char* kNames[] = {"alarm", "frame_rate", "passengers", "cargo", "recognition"};
  return kNames[static_cast<int>(kind)];
}

std::string InWords(const Event& event) {
  const auto value = [&](size_t i) { return std::to_string(event.values.at(i)); };
  switch (event.kind) {
    case Event::Kind::kFrameRate:
      return "asks for " + value(1) + " frames a second";
    case Event::Kind::kPassengers:
      return "passengers: front door " + value(0) + " on, " + value(1) + " off; rear door " +
             value(2) + " on, " + value(3) + " off";
    case Event::Kind::kCargo:
      return "cargo box: state " + value(0) + ", lid " + value(1) + ", lift " + value(2) +
             ", type " + value(3);
    case Event::Kind::kRecognition:
      return event.values.at(0) == 1   ? "driver " + value(1) + " recognised"
             : event.values.at(0) == 7 ? "face found"
                                       : "driver not recognised";
    case Event::Kind::kAlarm:
      break;
  }
  if (event.alarm_id == kDriverPresence)
    return event.flag == 1 ? "driver in the seat" : "driver gone";
  // The exact attribute goes first, or the general entry would hide the special one. {45, 3} has
  // neither and ends as an unknown alarm.
  auto found = kAlarmWords.find({event.alarm_id, event.attribute});
  if (found == kAlarmWords.end()) found = kAlarmWords.find({event.alarm_id, kAnyAttribute});
  return found == kAlarmWords.end() ? "unknown alarm" : found->second;
}

void Overlay::Update(const Message& message) {
  if (message.header.type != kIndication) return;
  if (message.header.api_id == kApiTargets) {
    // Clearing comes first, so a message without elements wipes the old shapes; the other lists
    // stay as they were.
    targets.clear();
    // Elements hold a corner and a size, while Box takes two corners: 100, 50, 40, 30 becomes 100,
    // 50, 140, 80.
    for (const auto& v : Elements(message, 1, 4))
      targets.push_back({v[0], v[1], v[0] + v[2], v[1] + v[3]});
  } else if (message.header.api_id == kApiLanes) {
    lanes.clear();
    for (const auto& v : Elements(message, 2, 4)) lanes.push_back({{v[0], v[1]}, {v[2], v[3]}});
  } else if (message.header.api_id == kApiFacePoints) {
    face.clear();
    for (const auto& v : Elements(message, 1, 2)) face.push_back({v[0], v[1]});
  } else if (message.common_id == kBlindSpotResult) {
    const auto edge = [&](size_t i) { return 1.0 * ReadU16(message.payload, 6 + 2 * i); };
    blind_spot.clear();
    // A zero in byte 1 leaves the list empty, and the edges at offsets 6, 8, 10 and 12 are then
    // not read.
    if (message.payload.at(1) != 0) blind_spot.push_back({edge(0), edge(1), edge(2), edge(3)});
  }
}

}  // namespace sim
