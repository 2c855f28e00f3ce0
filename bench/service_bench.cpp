// The whole library, as a host sees it.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "bench/bench.h"
#include "platform/log.h"
#include "sim/desk/terminal.h"
#include "sim/scene/scripted_networks.h"

namespace {

constexpr int kCollisionAlarm = 44;

/// Drives toward a standing car. Gives the real time from handing over the deciding frame to the
/// alarm, less the scripted network's share; 0 when no alarm comes.
double FrameToAlarmSeconds() {
  sim::TerminalSetup setup;
  setup.functions = {"forward"};
  setup.settings = {{"headway", 0}};
  sim::Scene scene;
  scene.speed_kmh = 50;
  scene.road_users.push_back({sim::Kind::kCar, 80});
  sim::Terminal terminal(setup, scene);
  terminal.Boot();

  while (scene.GapM(scene.road_users[0], terminal.t_s()) > 0) {
    const double network_before_s = sim::ScriptedNetworkSeconds();
    terminal.Step();
    if (terminal.events().empty() || terminal.events().back().alarm_id != kCollisionAlarm) continue;
    const std::chrono::duration<double> taken =
        sim::ServiceLibrary::LastAlarmAt() - terminal.camera(ASI_CAMERA_FORWARD).written_at();
    return taken.count() - (sim::ScriptedNetworkSeconds() - network_before_s);
  }
  return 0;
}

/// A process can start the service once, so each drive has its own. 0 when that fails.
double InOwnProcess(double (*measure)()) {
  int ends[2];
  if (pipe(ends) != 0) return 0;
  std::fflush(nullptr);
  const pid_t child = fork();
  double seconds = 0;
  if (child == 0) {
    zq::platform::SetLogSink([](int, std::string_view, std::string_view) {});
    if (std::freopen("/dev/null", "w", stdout) != nullptr) seconds = measure();
    _exit(write(ends[1], &seconds, sizeof seconds) == sizeof seconds ? 0 : 1);
  }
  close(ends[1]);
  if (read(ends[0], &seconds, sizeof seconds) != sizeof seconds) seconds = 0;
  close(ends[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return seconds;
}

void FrameToAlarm(benchmark::State& state) {
  for (auto _ : state) {
    const double seconds = InOwnProcess(FrameToAlarmSeconds);
    if (seconds <= 0) return state.SkipWithError("no collision alarm");
    state.SetIterationTime(seconds);
  }
}
const bench::SelfTimedCase kFrameToAlarm("frame_to_alarm", FrameToAlarm, 12);

}  // namespace
