// A scene file: the scene, the terminal that drives through it, and what should come of that.
// docs/scenes.md describes the file.

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/desk/event.h"
#include "sim/desk/terminal_setup.h"
#include "sim/scene/scene.h"

namespace sim {

struct Range {
  double low = -kForever, high = kForever;

  bool Holds(double value) const { return low <= value && value <= high; }
};

struct Expectation {
  Event::Kind kind = Event::Kind::kAlarm;
  int alarm_id = 0;
  std::optional<int> attribute, flag;
  std::vector<int> values;
  Range t_s, gap_m, ttc_s;
};

struct Drive {
  std::string about;
  double duration_s = 10;
  Scene scene;
  TerminalSetup terminal;
  std::optional<std::vector<Expectation>> expect;
};

/// Throws std::runtime_error with the file, the line and the key of whatever is wrong.
Drive LoadDrive(const std::string& path);

/// The scene's own figures for the nearest thing in the vehicle's way; infinite without one.
struct Truth {
  double speed_kmh, gap_m, ttc_s;
};
Truth TruthAt(const Scene& scene, double t_s);

/// In words, each expectation that no event meets and each alarm that was not expected.
std::vector<std::string> Failures(const Drive& drive, const std::vector<Event>& events);

}  // namespace sim
