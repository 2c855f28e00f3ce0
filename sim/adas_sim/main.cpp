// Plays a scene file to the real library, as a terminal would, and tells what came of it.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <opencv2/core.hpp>
#include <thread>

#include "sim/desk/alarm_picture.h"
#include "sim/desk/drive.h"
#include "sim/desk/terminal.h"
#include "sim/device/console.h"
#include "sim/device/scratch_device.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] = R"(usage: adas_sim [OPTION...] SCENE.yaml

Plays a scene to libadas_svc.so on a temporary device and prints a time line of the alarms, each
with the scene's truth beside it. The neural networks are scripted from the scene; everything
behind them is the real library. docs/scenes.md describes the scene file.

  --json       print one JSON object a line
  --out DIR    write a picture per alarm, with the reported boxes and lanes drawn in; each
               frame's results are awaited, so the pictures are the same on any machine
  --speed N    run the clock up to N times as fast as real time (default 1)
  --log FILE   keep the library's own output
  --help       print this text

Exit status: 0; 1 when the scene's expectations fail; 2 when it cannot be played.
)";

// The values are the process's exit status as the usage text states it, so a change here needs one
// there too.
enum ExitStatus { kAsExpected = 0, kNotAsExpected = 1, kNotPlayed = 2 };

// The service's reports follow its alarm over the channel; a picture waits for them.
constexpr double kPictureDelayS = 0.02;

// Empty means not given: an empty `scene` lets the parser tell a first scene from a second, and an
// empty `out` means no pictures.
struct Options {
  std::string scene;
  bool help = false;
  bool json = false;
  fs::path out;
  double speed = 1;
  std::string log = "/dev/null";
};

Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  for (auto next = arguments.begin(); next != arguments.end(); ++next) {
    const std::string& word = *next;
    // Moves the loop's own iterator, so the value is not parsed again as an option: `--out --json`
    // takes "--json" as the directory. `word` still refers to the option, which the message needs.
    const auto value = [&]() -> const std::string& {
      if (++next == arguments.end()) throw std::runtime_error(word + " needs a value");
      return *next;
    };
    if (word == "--help" || word == "-h") {
      options.help = true;
    } else if (word == "--json") {
      options.json = true;
    } else if (word == "--out") {
      options.out = fs::absolute(value());
    } else if (word == "--log") {
      options.log = value();
    } else if (word == "--speed") {
      char* end = nullptr;
      // Text left after the number is refused, as in "2x", and so is an empty value, which reads
      // as 0. The negated comparison also refuses NaN, for which `<= 0` would be false.
      options.speed = std::strtod(value().c_str(), &end);
      if (*end != 0 || !(options.speed > 0))
        throw std::runtime_error("--speed needs a number above 0");
    } else if (word.rfind('-', 0) == 0 || !options.scene.empty()) {
      throw std::runtime_error("unexpected " + word + "; see --help");
    } else {
      options.scene = word;
    }
  }
  // Checked after the loop, so `--help` needs no scene, yet a bad argument beside it still throws.
  if (options.scene.empty() && !options.help) throw std::runtime_error("no scene file; see --help");
  return options;
}

std::string AsWords(const Event& event, const Truth& truth) {
  if (event.kind != Event::Kind::kAlarm) {
    // The blanks are as wide as the alarm column below, so that the texts line up.
    return cv::format("%6.2f s             %s", event.t_s, InWords(event).c_str());
  }
  std::string line = cv::format("%6.2f s  alarm %-3d  %-34s %3.0f km/h", event.t_s, event.alarm_id,
                                InWords(event).c_str(), truth.speed_kmh);
  if (std::isfinite(truth.gap_m)) line += cv::format(", gap %.1f m", truth.gap_m);
  if (std::isfinite(truth.ttc_s)) line += cv::format(", %.2f s to collision", truth.ttc_s);
  return line;
}

std::string AsJson(const Event& event, const Truth& truth) {
  // JSON has no infinity or NaN. Null keeps the key in place, so a reader finds the same truth
  // fields on each line.
  const auto number = [](double value) {
    return std::isfinite(value) ? cv::format("%.2f", value) : "null";
  };
  std::string fields;
  if (event.kind == Event::Kind::kAlarm) {
    fields = cv::format(R"("alarm_id": %d, "attribute": %d, "flag": %d)", event.alarm_id,
                        event.attribute, event.flag);
  } else {
    // Joins with commas between values only: 3 and 7 give "3, 7", and no values give an empty
    // array.
    for (const int value : event.values)
      fields += (fields.empty() ? "" : ", ") + std::to_string(value);
    fields = cv::format(R"("report": "%s", "values": [%s])", NameOf(event.kind), fields.c_str());
  }
  return cv::format(R"({"t_s": %.2f, %s, "speed_kmh": %s, "gap_m": %s, "ttc_s": %s})", event.t_s,
                    fields.c_str(), number(truth.speed_kmh).c_str(), number(truth.gap_m).c_str(),
                    number(truth.ttc_s).c_str());
}

void Tell(const Terminal& terminal, const Event& event, const Options& options, Console& console) {
  // The truth is taken at the event's own time, since the terminal has moved on by the time the
  // event is told.
  const Truth truth = TruthAt(terminal.scene(), event.t_s);
  console.Print(options.json ? AsJson(event, truth) : AsWords(event, truth));
  if (event.kind == Event::Kind::kAlarm && !options.out.empty()) {
    // Zero-padded so that names sort by time: alarm 3 at 7.5 s gives 007.50_alarm_3.png.
    WriteAlarmPicture(terminal, event,
                      options.out / cv::format("%06.2f_alarm_%d.png", event.t_s, event.alarm_id));
  }
}

std::vector<Event> Play(const Drive& drive, const Options& options, Console& console) {
  // Declared before the terminal so that it is destroyed after it.
  const ScratchDevice device;
  Terminal terminal(drive.terminal, drive.scene);
  // A picture shows the results of its alarm's frame, the same on any machine.
  if (!options.out.empty()) terminal.AwaitEveryResult();
  terminal.Boot();

  const std::vector<Event>& events = terminal.events();
  // An index stays valid when the list grows between calls; an iterator might not.
  size_t told = 0;
  const auto tell_until = [&](double t_s) {
    // Stops at the first event later than `t_s`, which leaves it and those behind it for a later
    // call.
    while (told < events.size() && events[told].t_s <= t_s)
      Tell(terminal, events[told++], options, console);
  };
  const auto start = std::chrono::steady_clock::now();
  while (terminal.t_s() < drive.duration_s) {
    terminal.Step();
    tell_until(terminal.t_s() - kPictureDelayS);
    // Each wake-up is counted from the start, so a slow step does not delay all later ones: at
    // speed 4, scene time 2 s is due 0.5 s after the start. A run that is behind does not sleep
    // until it has caught up.
    std::this_thread::sleep_until(start +
                                  std::chrono::duration<double>(terminal.t_s() / options.speed));
  }
  // The loop stays kPictureDelayS behind the clock, so the last events may still be untold here.
  tell_until(kForever);
  // A copy, because the list belongs to the terminal, which ends with this function. Taken before
  // Shutdown, it leaves out whatever that might add.
  std::vector<Event> outcome = events;
  terminal.Shutdown();
  return outcome;
}

ExitStatus Run(const Options& options) {
  Console console;
  // Loaded before anything is created or redirected, so a scene that fails to load leaves no
  // output directory behind.
  const Drive drive = LoadDrive(options.scene);
  if (!options.out.empty()) fs::create_directories(options.out);
  console.SendLibraryOutputTo(options.log);
  cv::setNumThreads(0);  // each camera has its threads already

  if (!options.json && !drive.about.empty()) console.Print(drive.about);
  const std::vector<std::string> failures = Failures(drive, Play(drive, options, console));
  for (const std::string& failure : failures) std::fprintf(stderr, "%s\n", failure.c_str());
  // A scene without expectations also ends with status 0, but makes no claim to have met them.
  if (!options.json && drive.expect && failures.empty()) console.Print("All as the scene expects.");
  return failures.empty() ? kAsExpected : kNotAsExpected;
}

}  // namespace
}  // namespace sim

// A standard exception from parsing, loading or playing ends here as status 2, which keeps it
// apart from 1, a scene that played but missed its expectations.
int main(int argc, char** argv) {
  try {
    const sim::Options options = sim::ParseOptions({argv + 1, argv + argc});
    if (!options.help) return sim::Run(options);
    std::fputs(sim::kUsage, stdout);
    return sim::kAsExpected;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "adas_sim: %s\n", error.what());
    return sim::kNotPlayed;
  }
}
