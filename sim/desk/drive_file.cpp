// Reads a scene file. Each record has one Read, which lists its keys.

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "adas/layer_calibration.h"
#include "sim/desk/drive.h"

namespace sim {
namespace {

/// A value of the file, and the keys that lead to it.
struct Value {
  YAML::Node node;
  // Written as a path, such as road_users[1].gap_m, and empty for the root of the file, where
  // Refuse leaves it out.
  std::string key;

  [[noreturn]] void Refuse(const std::string& why) const {
    // yaml-cpp counts lines from 0, so a node on the third line has 2 here. LoadDrive puts the
    // path of the file in front.
    throw std::runtime_error("line " + std::to_string(node.Mark().line + 1) + ": " +
                             (key.empty() ? "" : key + ": ") + why);
  }

  std::vector<Value> Items() const {
    if (!node.IsSequence()) Refuse("expected a list");
    std::vector<Value> items;
    for (const YAML::Node& item : node) {
      // The size before the push is the new item's index, so the first item of road.lines becomes
      // road.lines[0].
      items.push_back({item, key + "[" + std::to_string(items.size()) + "]"});
    }
    return items;
  }
};

// Declared this early because the reader of a Curve calls the list version well before its
// definition.
template <typename T>
void Read(const Value& value, std::vector<T>& list);
template <typename T>
void Read(const Value& value, std::optional<T>& optional);

/// A mapping whose keys must all be known.
class Record {
 public:
  // A key with nothing after it holds a null, which is not a mapping either, so it is refused here
  // instead of leaving the defaults.
  explicit Record(const Value& value) : value_(value) {
    if (!value.node.IsMap()) value.Refuse("expected keys and values");
  }

  template <typename T>
  Record& May(const std::string& key, T& target) {
    // Noted whether or not the file has the key, as NothingElse needs the full list of what is
    // allowed. An absent key leaves the target untouched, which is how the defaults of the structs
    // survive.
    known_.push_back(key);
    if (Has(key)) Read(Child(key, value_.node[key]), target);
    return *this;
  }

  template <typename T>
  Record& Must(const std::string& key, T& target) {
    // There is no child node to point at, so the message carries the line and path of the record
    // itself, as in "road.lines[0]: x_m is missing".
    if (!Has(key)) value_.Refuse(key + " is missing");
    return May(key, target);
  }

  // The node is const through `value_`, so this operator[] only looks a key up and adds nothing to
  // the mapping.
  bool Has(const std::string& key) const { return value_.node[key].IsDefined(); }

  // Must end the chain: it knows only the keys named by May and Must before it, and would refuse
  // any that came later. It is what turns a misspelt optional key into an error instead of a
  // silently kept default.
  void NothingElse() const {
    for (const auto& entry : value_.node) {
      const std::string key = entry.first.Scalar();
      if (std::count(known_.begin(), known_.end(), key) == 0) {
        // Passes the node of the key, not of its value, so that the line is right even when the
        // value starts further down.
        Child(key, entry.first).Refuse("unknown key");
      }
    }
  }

 private:
  Value Child(const std::string& key, const YAML::Node& node) const {
    return {node, value_.key.empty() ? key : value_.key + "." + key};
  }

  // Only a reference, so the Value has to outlive the Record. The readers keep to this by using
  // the Record within their own call.
  const Value& value_;
  std::vector<std::string> known_;
};

template <typename T>
void ReadScalar(const Value& value, T& target, const char* expected) {
  // `decode` returns false where `as<T>()` would throw yaml-cpp's own error, which leaves the
  // wording, with line and key, to Refuse.
  if (!YAML::convert<T>::decode(value.node, target))
    value.Refuse(std::string("expected ") + expected);
}

// May picks the reader by the type of its target, so a field of a new type needs a Read of its
// own.
void Read(const Value& value, int& number) { ReadScalar(value, number, "a whole number"); }
void Read(const Value& value, uint32_t& number) {
  ReadScalar(value, number, "a whole number from 0");
}
void Read(const Value& value, uint16_t& number) { ReadScalar(value, number, "0 to 65535"); }
void Read(const Value& value, bool& flag) { ReadScalar(value, flag, "true or false"); }
void Read(const Value& value, std::string& text) { ReadScalar(value, text, "a text"); }

void Read(const Value& value, double& number) {
  ReadScalar(value, number, "a number");
  // YAML can spell out infinity and NaN, and both decode as doubles. The checks further down
  // compare numbers and can count on finite ones from the file.
  if (!std::isfinite(number)) value.Refuse("expected a finite number");
}

template <typename T>
void ReadChoice(const Value& value, T& target, const std::map<std::string, T>& choices) {
  const auto found = choices.find(value.node.Scalar());
  if (found == choices.end()) {
    std::string names;
    for (const auto& choice : choices) names += " " + choice.first;
    value.Refuse("expected one of:" + names);
  }
  target = found->second;
}

void Read(const Value& value, Kind& kind) {
  ReadChoice(value, kind,
             {{"person", Kind::kPerson},
              {"car", Kind::kCar},
              {"bus", Kind::kBus},
              {"truck", Kind::kTruck},
              {"van", Kind::kVan},
              {"cyclist", Kind::kCyclist},
              {"sign", Kind::kSign},
              {"head", Kind::kHead},
              {"load", Kind::kLoad}});
}

void Read(const Value& value, LaneLine::Style& style) {
  using Style = LaneLine::Style;
  ReadChoice(value, style,
             {{"solid", Style::kSolid}, {"dashed", Style::kDashed}, {"curb", Style::kCurb}});
}

void Read(const Value& value, Event::Kind& kind) {
  // Built with NameOf, so the file uses the same words as the failure messages. Alarms are not
  // offered, since an expectation names those by number under `alarm`.
  std::map<std::string, Event::Kind> reports;
  for (const Event::Kind report : {Event::Kind::kFrameRate, Event::Kind::kPassengers,
                                   Event::Kind::kCargo, Event::Kind::kRecognition}) {
    reports[NameOf(report)] = report;
  }
  ReadChoice(value, kind, reports);
}

void Read(const Value& value, const Function*& function) {
  std::map<std::string, const Function*> functions;
  // The address of the element is handed on to the caller, so the list behind Functions() has to
  // outlast the reading of the drive.
  for (const Function& each : Functions()) functions[each.name] = &each;
  ReadChoice(value, function, functions);
}

/// A camera is named by a function that uses it.
void Read(const Value& value, Camera& camera) {
  // Never null after the Read, which either sets it or throws.
  const Function* function = nullptr;
  Read(value, function);
  camera = function->camera;
}

void ReadPair(const Value& value, double& first, double& second) {
  const std::vector<Value> items = value.Items();
  if (items.size() != 2) value.Refuse("expected two numbers");
  Read(items[0], first);
  Read(items[1], second);
}

void Read(const Value& value, Point& point) { ReadPair(value, point.x, point.y); }
void Read(const Value& value, Curve::Point& point) { ReadPair(value, point.t_s, point.value); }

void Read(const Value& value, Range& range) {
  ReadPair(value, range.low, range.high);
  // Equal ends are allowed, so [5, 5] asks for exactly 5. As both numbers must be finite, a range
  // open at one end cannot be written; only a range left out keeps its infinite ends.
  if (range.low > range.high) value.Refuse("the lower number comes first");
}

/// A number, a list of [time, value], or a value for a while; outside that while the curve keeps
/// its default.
void Read(const Value& value, Curve& curve) {
  if (value.node.IsMap()) {
    Range during;
    // `during: [3, 5]` alone thus gives 1 from 3 s to 5 s, which suits curves that act as a
    // switch.
    double inside = 1;
    Record(value).Must("during", during).May("value", inside).NothingElse();
    // Builds on what the curve holds already, so the target must have its default before it is
    // read.
    curve = curve.Overlaid(during.low, during.high, inside);
  } else if (value.node.IsSequence()) {
    std::vector<Curve::Point> points;
    Read(value, points);
    // std::invalid_argument is not a std::runtime_error and would slip past the handlers in
    // LoadDrive. Refuse turns it into one and adds the line and key.
    try {
      curve = Curve(points);
    } catch (const std::invalid_argument& error) {
      value.Refuse(error.what());
    }
  } else {
    double constant = 0;
    Read(value, constant);
    curve = constant;
  }
}

void Read(const Value& value, Rig& rig) {
  Record(value)
      .May("focal_px", rig.focal_px)
      .May("vanishing", rig.vanishing)
      .May("camera_height_m", rig.camera_height_m)
      .May("front_m", rig.front_m)
      .May("tyre_m", rig.tyre_m)
      .May("left_m", rig.left_m)
      .May("right_m", rig.right_m)
      .May("length_m", rig.length_m)
      .NothingElse();
  if (rig.focal_px <= 0 || rig.camera_height_m <= 0) {
    value.Refuse("focal_px and camera_height_m must be above 0");
  }
  // The service refuses the lens of any other camera.
  if (rig.focal_px < QM_FOCAL_LENGTH_MIN_PX || rig.focal_px > QM_FOCAL_LENGTH_MAX_PX) {
    value.Refuse("focal_px must lie from 370 to 4900, as a forward camera's does");
  }
  constexpr double kLongestM = 2.55;  // the host sends each as one byte of centimetres
  // 2.55 m is 255 cm, the most a byte holds. The two sides are also checked as a sum: 1.3 and 1.3
  // would each fit, but their 2.6 is refused. tyre_m and length_m are not held to this limit.
  for (const double metres :
       {rig.camera_height_m, rig.front_m, rig.left_m, rig.left_m + rig.right_m}) {
    if (metres < 0 || metres > kLongestM) {
      value.Refuse("camera_height_m, front_m, left_m and left_m + right_m must be from 0 to 2.55");
    }
  }
}

void Read(const Value& value, LaneLine& line) {
  Record(value)
      .Must("x_m", line.x_m)
      .May("style", line.style)
      .May("yellow", line.yellow)
      .May("dash_m", line.dash_m)
      .May("period_m", line.period_m)
      .May("width_m", line.width_m)
      .May("worn_share", line.worn_share)
      .May("seed", line.seed)
      .May("beside_m", line.beside_m)
      .NothingElse();
  // Runs once the whole record is read, so it sees the file's values mixed with defaults: a
  // period_m given alone is refused if it is shorter than the default dash_m.
  if (!(0 < line.dash_m && line.dash_m <= line.period_m)) {
    value.Refuse("dash_m must be above 0 and at most period_m");
  }
  if (!(0 < line.width_m && line.width_m <= 1)) value.Refuse("width_m must be above 0, at most 1");
  if (!(0 <= line.worn_share && line.worn_share <= 1)) value.Refuse("worn_share is from 0 to 1");
  // The sign is free, only the distance counts. With a width_m of 0.15, a beside_m of -0.3 passes
  // and 0.15 is refused.
  if (line.beside_m != 0 && std::abs(line.beside_m) <= line.width_m) {
    value.Refuse("beside_m must be 0 or farther than width_m, so that the stripes stay apart");
  }
}

void Read(const Value& value, Seam& seam) {
  Record(value)
      .Must("x_m", seam.x_m)
      .May("from_s", seam.from_s)
      .May("for_s", seam.for_s)
      .May("every_s", seam.every_s)
      .May("width_m", seam.width_m)
      .NothingElse();
  if (!(0 < seam.width_m && seam.width_m <= 1)) value.Refuse("width_m must be above 0, at most 1");
  // Keeps repeats from overlapping: with a for_s of 2, an every_s of 2 passes and 1 is refused. An
  // every_s of 0 is exempt.
  if (!(seam.for_s > 0) || !(seam.every_s == 0 || seam.every_s >= seam.for_s)) {
    value.Refuse("for_s must be above 0, and every_s 0 or at least for_s");
  }
}

void Read(const Value& value, TarLine& tar) {
  Record(value)
      .Must("at_m", tar.at_m)
      .May("from_x_m", tar.from_x_m)
      .May("to_x_m", tar.to_x_m)
      .May("length_m", tar.length_m)
      .May("every_m", tar.every_m)
      .May("width_m", tar.width_m)
      .NothingElse();
  if (!(0 < tar.width_m && tar.width_m <= 1)) value.Refuse("width_m must be above 0, at most 1");
  // The rule of the seams again, in metres along the road instead of seconds.
  if (!(tar.length_m > 0) || !(tar.every_m == 0 || tar.every_m >= tar.length_m)) {
    value.Refuse("length_m must be above 0, and every_m 0 or at least length_m");
  }
}

void Read(const Value& value, Crosswalk& crosswalk) {
  Record(value).Must("gap_m", crosswalk.gap_m).May("depth_m", crosswalk.depth_m).NothingElse();
}

void Read(const Value& value, Road& road) {
  Record(value)
      .May("lines", road.lines)
      .May("curvature_per_m", road.curvature_per_m)
      .May("crosswalks", road.crosswalks)
      .May("seams", road.seams)
      .May("tar_lines", road.tar_lines)
      .NothingElse();
}

void Read(const Value& value, Size& size) {
  Record(value)
      .Must("width_m", size.width_m)
      .Must("height_m", size.height_m)
      .Must("length_m", size.length_m)
      .NothingElse();
}

void Read(const Value& value, RoadUser& user) {
  Record(value)
      .Must("kind", user.kind)
      .Must("gap_m", user.gap_m)
      .May("speed_kmh", user.speed_kmh)
      .May("x_m", user.x_m)
      .May("size", user.size)
      .May("from_s", user.from_s)
      .May("until_s", user.until_s)
      .NothingElse();
}

void Read(const Value& value, Figure& figure) {
  Record(value)
      .Must("camera", figure.camera)
      .May("kind", figure.kind)
      .May("x_px", figure.x_px)
      .May("bottom_px", figure.bottom_px)
      .May("width_px", figure.width_px)
      .May("height_px", figure.height_px)
      .May("from_s", figure.from_s)
      .May("until_s", figure.until_s)
      .NothingElse();
}

void Read(const Value& value, Driver& driver) {
  Record(value)
      .May("present", driver.present)
      .May("identity", driver.identity)
      .May("x_px", driver.x_px)
      .May("y_px", driver.y_px)
      .May("face_px", driver.face_px)
      .May("yaw_deg", driver.yaw_deg)
      .May("pitch_deg", driver.pitch_deg)
      .May("eye_opening", driver.eye_opening)
      .May("mouth_opening", driver.mouth_opening)
      .May("phone", driver.phone)
      .May("cigarette", driver.cigarette)
      .May("belt", driver.belt)
      .May("dark_glasses", driver.dark_glasses)
      .May("mask", driver.mask)
      .NothingElse();
}

void Read(const Value& value, Cabin& cabin) {
  Record(value)
      .May("occupied", cabin.occupied)
      .May("belt", cabin.belt)
      .May("hands_on_wheel", cabin.hands_on_wheel)
      .May("phone", cabin.phone)
      .NothingElse();
}

void Read(const Value& value, Load& load) {
  Record(value)
      .May("cargo_state", load.cargo_state)
      .May("tank_empty", load.tank_empty)
      .NothingElse();
}

void Read(const Value& value, Cover& cover) {
  Record(value)
      .Must("camera", cover.camera)
      .May("from_s", cover.from_s)
      .May("until_s", cover.until_s)
      .NothingElse();
}

void Read(const Value& value, Noise& noise) {
  Record(value)
      .May("seed", noise.seed)
      .May("jitter_px", noise.jitter_px)
      .May("miss_rate", noise.miss_rate)
      .NothingElse();
}

void Read(const Value& value, std::map<std::string, uint16_t>& settings) {
  Record record(value);
  for (const auto& [name, highest] : SettingLimits()) {
    // `settings[name]` creates an entry when there is none, so without this test each setting the
    // file leaves out would turn up as 0.
    if (!record.Has(name)) continue;
    record.May(name, settings[name]);
    if (settings[name] > highest) value.Refuse(name + " is at most " + std::to_string(highest));
  }
  // Names that SettingLimits does not list were never passed to May and are refused here.
  record.NothingElse();
}

void Read(const Value& value, TerminalSetup& terminal) {
  std::optional<std::vector<const Function*>> functions;
  Record(value)
      .May("functions", functions)
      .May("settings", terminal.settings)
      .May("drivers", terminal.drivers)
      .May("identify_at_s", terminal.identify_at_s)
      .NothingElse();
  for (const int identity : terminal.drivers) {
    if (identity < 1 || identity > kIdentities) {
      value.Refuse("drivers are from 1 to " + std::to_string(kIdentities));
    }
  }
  // Without the key the setup keeps the functions it came with, whereas an empty list gets past
  // this line and clears them.
  if (!functions) return;
  terminal.functions.clear();
  for (const Function* function : *functions) {
    for (const std::string& other : terminal.functions) {
      // Functions with the same entry cannot be chosen together. Naming one function twice fails
      // in the same way, as its entry equals itself.
      if (FunctionNamed(other).entry != function->entry) continue;
      value.Refuse("functions " + other + " and " + function->name + " exclude each other");
    }
    terminal.functions.insert(function->name);
  }
}

void Read(const Value& value, Expectation& expected) {
  Record record(value);
  // The two forms do not mix: beside `report`, the keys `alarm`, `attribute` and `flag` are
  // unknown, and beside `alarm` so is `values`. An expected alarm therefore keeps an empty
  // `values`, and kind stays at its default, kAlarm.
  if (record.Has("report")) {
    record.Must("report", expected.kind).Must("values", expected.values);
  } else {
    record.Must("alarm", expected.alarm_id)
        .May("attribute", expected.attribute)
        .May("flag", expected.flag);
  }
  record.May("t_s", expected.t_s)
      .May("gap_m", expected.gap_m)
      .May("ttc_s", expected.ttc_s)
      .NothingElse();
}

/// The speed signal of a drive, whose curve starts from the vehicle's own speed.
struct DriveSpeedSignal {
  SpeedSignal& signal;
  const Curve& scene_kmh;
};

/// What a host can send of the speed: whole km/h in one byte.
struct HostKmh {
  Curve curve;
};

void Read(const Value& value, HostKmh& kmh) {
  Read(value, kmh.curve);
  // Looks at every point of the finished curve, not just at the numbers the file gives under
  // `kmh`.
  for (const Curve::Point& point : kmh.curve.points()) {
    if (!(point.value >= 0 && point.value <= 255)) value.Refuse("a host sends 0 to 255 km/h");
  }
}

void Read(const Value& value, DriveSpeedSignal& drive_signal) {
  SpeedSignal& signal = drive_signal.signal;
  // Starts as a copy of the scene's speed, so that a `during` changes only that while and follows
  // the vehicle otherwise.
  HostKmh kmh{drive_signal.scene_kmh};
  Record record(value);
  const bool has_kmh = record.Has("kmh");
  record.May("kmh", kmh)
      .May("period_s", signal.period_s)
      .May("report_period_s", signal.report_period_s)
      .NothingElse();
  // Without the key the signal's curve stays as it was; the copy of the scene's speed is dropped,
  // and its 0 to 255 check never runs.
  if (has_kmh) signal.kmh = kmh.curve;
  // The desk's clock counts milliseconds.
  if (!(signal.period_s >= 0 && signal.period_s <= 60)) value.Refuse("period_s: 0 to 60 s");
  // Unlike period_s this may not be 0: its least value, 0.001 s, is one millisecond of that clock.
  if (!(signal.report_period_s >= 0.001 && signal.report_period_s <= 10)) {
    value.Refuse("report_period_s: 0.001 to 10 s");
  }
}

/// `frame_gaps`: by the name of a function that uses the camera, its gaps as [from_s, to_s].
void ReadFrameGaps(const Value& value,
                   std::map<Camera, std::vector<std::pair<double, double>>>& gaps) {
  if (!value.node.IsMap()) value.Refuse("expected a camera's function and its gaps");
  gaps.clear();
  // The keys are names of functions, not a fixed set, so no Record is used. An unknown name is
  // refused by the reader of Camera, which is given the key's node as its value.
  for (const auto& entry : value.node) {
    const std::string name = entry.first.as<std::string>();
    Camera camera{};
    Read(Value{entry.first, value.key + "." + name}, camera);
    const Value list{entry.second, value.key + "." + name};
    for (const Value& item : list.Items()) {
      double from_s = 0, to_s = 0;
      ReadPair(item, from_s, to_s);
      if (!(from_s >= 0 && to_s > from_s))
        item.Refuse("a gap is [from_s, to_s], 0 <= from_s < to_s");
      // Two functions that use the same camera add to one list. The gaps stay in the file's order
      // and are not compared with each other, so they may overlap.
      gaps[camera].emplace_back(from_s, to_s);
    }
  }
}

/// Reads `frame_gaps` where the drive has it; the record's reader then takes it for known.
struct FrameGaps {
  std::map<Camera, std::vector<std::pair<double, double>>>& gaps;
};

void Read(const Value& value, FrameGaps& frame_gaps) { ReadFrameGaps(value, frame_gaps.gaps); }

void Read(const Value& value, Drive& drive) {
  Scene& scene = drive.scene;
  // Both wrappers refer into `drive`, so what is read through them lands there directly. They need
  // names because May takes a non-const reference. Their keys stand at the top level of the file,
  // though the values are kept in the terminal's setup.
  DriveSpeedSignal speed_signal{drive.terminal.speed_signal, scene.speed_kmh};
  FrameGaps frame_gaps{drive.terminal.frame_gaps};
  // The order of this chain, not that of the file, decides what is read first. speed_kmh must stay
  // ahead of speed_signal, whose curve starts from the scene's speed; the other way round it would
  // start from the default.
  Record(value)
      .May("about", drive.about)
      .May("duration_s", drive.duration_s)
      .May("terminal", drive.terminal)
      .May("rig", scene.rig)
      .May("speed_kmh", scene.speed_kmh)
      .May("speed_signal", speed_signal)
      .May("x_m", scene.x_m)
      .May("road", scene.road)
      .May("road_users", scene.road_users)
      .May("figures", scene.figures)
      .May("driver", scene.driver)
      .May("cabin", scene.cabin)
      .May("load", scene.load)
      .May("covers", scene.covers)
      .May("frame_gaps", frame_gaps)
      .May("noise", scene.noise)
      .May("expect", drive.expect)
      .NothingElse();
}

template <typename T>
void Read(const Value& value, std::vector<T>& list) {
  // A list in the file replaces the default one and does not add to it, so an empty list leaves
  // none. Each item starts with the defaults of its type before its keys are read.
  list.clear();
  for (const Value& item : value.Items()) Read(item, list.emplace_back());
}

template <typename T>
void Read(const Value& value, std::optional<T>& optional) {
  // The optional is filled as soon as the key is there, so an empty `expect` differs from none at
  // all: Failures then reports every alarm, where without the key it checks nothing.
  Read(value, optional.emplace());
}

}  // namespace

Drive LoadDrive(const std::string& path) {
  try {
    Drive drive;
    Read(Value{YAML::LoadFile(path), ""}, drive);
    // Reached only when the whole file was accepted; after a refusal the half-filled drive is
    // discarded.
    return drive;
  } catch (const YAML::BadFile&) {
    // This handler has to come first, since BadFile is itself a std::runtime_error and the next
    // one would take it. yaml-cpp's syntax errors do go there and gain the path.
    throw std::runtime_error(path + ": cannot be read");
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(path + ": " + error.what());
  }
}

}  // namespace sim
