/*
 * Checks the events of a drive against its expectations and puts each mismatch in words. Distances
 * and times to collision are taken from the scene at the event's time, not from what was reported.
 * An event can meet one expectation only, and of the events left over just the alarms count as
 * failures.
 */
#include "sim/desk/drive.h"

#include <algorithm>
#include <sstream>

namespace sim {
namespace {

bool Meets(const Event& event, const Expectation& expected, const Scene& scene) {
  const Truth truth = TruthAt(scene, event.t_s);
  // An attribute or flag left out is replaced by the event's own and so matches. `values` has no
  // such way out: an empty list is met only by an event without values.
  return event.kind == expected.kind && event.alarm_id == expected.alarm_id &&
         event.attribute == expected.attribute.value_or(event.attribute) &&
         event.flag == expected.flag.value_or(event.flag) && event.values == expected.values &&
         expected.t_s.Holds(event.t_s) && expected.gap_m.Holds(truth.gap_m) &&
         expected.ttc_s.Holds(truth.ttc_s);
}

std::string Describe(const Expectation& expected) {
  std::ostringstream text;
  text << NameOf(expected.kind);
  if (expected.kind == Event::Kind::kAlarm) text << ' ' << expected.alarm_id;
  for (const int value : expected.values) text << ' ' << value;
  if (expected.attribute) text << ", attribute " << *expected.attribute;
  if (expected.flag) text << ", flag " << *expected.flag;
  for (const auto& [name, range] :
       {std::pair("t_s", expected.t_s), std::pair("gap_m", expected.gap_m),
        std::pair("ttc_s", expected.ttc_s)}) {
    // An untouched range still ends at kForever and would tell the reader nothing.
    if (range.high != kForever) text << ", " << name << ' ' << range.low << " to " << range.high;
  }
  return text.str();
}

}  // namespace

Truth TruthAt(const Scene& scene, double t_s) {
  const RoadUser* obstacle = scene.Obstacle(t_s);
  if (obstacle == nullptr) return {scene.speed_kmh.At(t_s), kForever, kForever};
  return {scene.speed_kmh.At(t_s), scene.GapM(*obstacle, t_s),
          scene.TimeToCollisionS(*obstacle, t_s)};
}

std::vector<std::string> Failures(const Drive& drive, const std::vector<Event>& events) {
  if (!drive.expect) return {};
  std::vector<std::string> failures;
  // Each expectation, in the drive's order, claims the first event that meets it. With alarms at 3
  // s and 8 s, an expectation for any time claims the one at 3 s, and a later one for 0 to 5 s
  // then fails. Put the narrower one first.
  std::vector<Event> unclaimed = events;
  for (const Expectation& expected : *drive.expect) {
    const auto found = std::find_if(unclaimed.begin(), unclaimed.end(), [&](const Event& event) {
      return Meets(event, expected, drive.scene);
    });
    if (found == unclaimed.end()) {
      failures.push_back("missing: " + Describe(expected));
    } else {
      unclaimed.erase(found);
    }
  }
  for (const Event& event : unclaimed) {
    if (event.kind != Event::Kind::kAlarm) continue;
    std::ostringstream text;
    text << "not expected: alarm " << event.alarm_id << " (" << InWords(event) << ") at "
         << event.t_s << " s";
    failures.push_back(text.str());
  }
  return failures;
}

}  // namespace sim
