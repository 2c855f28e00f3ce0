#include <dlfcn.h>
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "adas/server.h"
#include "platform/clock_control.h"
#include "platform/log.h"
#include "platform/testing.h"
#include "sim/desk/quiescence.h"
#include "sim/scene/scripted_networks.h"
#include "tests/system/drives.h"

namespace sim {
namespace {

using zq::platform::testing::LiveBlocks;
using zq::platform::testing::OpenNetworks;

using std::chrono::microseconds;

int Control(const Terminal& terminal, int camera_id, int status) {
  return SERVICE_SYMBOL(terminal.library(), ASI_ControlAlgoStatus)(nullptr, camera_id, status);
}

int StopService(const Terminal& terminal, uintptr_t handle) {
  const auto stop = reinterpret_cast<decltype(&zq::rpc::zx_server_stop)>(
      terminal.library().Find("_ZN2zq3rpc14zx_server_stopEPv"));
  return stop(reinterpret_cast<void*>(handle));
}

/// How often networks run while the scene goes on for 0.4 s.
int RunsSoon(Terminal& terminal) {
  std::atomic<int> runs{0};
  ObserveInputs([&](const std::string&, const zq::platform::NetworkInput&) { ++runs; });
  terminal.RunUntil(terminal.t_s() + 0.4);
  ObserveInputs(nullptr);
  return runs;
}

TEST(Control, PauseResumeAndExitActForAllCamerasOnly) {
  Terminal terminal({}, CarelessDrive());
  EXPECT_EQ(Control(terminal, 0, ASI_ALGO_PAUSE), -1);
  terminal.Boot();
  EXPECT_EQ(Control(terminal, 5, ASI_ALGO_PAUSE), 0);
  EXPECT_GT(RunsSoon(terminal), 0);
  EXPECT_EQ(Control(terminal, 31, ASI_ALGO_PAUSE), 0);
  EXPECT_EQ(RunsSoon(terminal), 0);
  EXPECT_EQ(Control(terminal, 0, ASI_ALGO_RESUME), 0);
  EXPECT_GT(RunsSoon(terminal), 0);

  // Switched off meanwhile, the functions' channels must still be stopped.
  terminal.Common(kSetFunctions, FunctionsRequest({{"cargo"}, {}, {}, {}, true, {}}));
  EXPECT_EQ(RunsSoon(terminal), 0);
  terminal.Shutdown();
  EXPECT_EQ(OpenNetworks(), 0);
  EXPECT_EQ(LiveBlocks(), 2) << "the two cameras' own frames";
  EXPECT_EQ(Control(terminal, 0, ASI_ALGO_EXIT), 0);
  EXPECT_EQ(terminal.Common(kHeartbeat).header.result, 0);
  // The functions stay ended, and their frames are still taken.
  EXPECT_EQ(Control(terminal, 0, ASI_ALGO_RESUME), 0);
  zq::platform::PoolFrame frame(kFrameWidth, kFrameHeight);
  const auto write = SERVICE_SYMBOL(terminal.library(), ASI_WriteImageFrame);
  EXPECT_EQ(write(0, ASI_CAMERA_FORWARD, frame.get(), frame.size()), 0);
}

/// How often networks run while the scene goes on for `seconds`.
int RunsWithin(Terminal& terminal, double seconds) {
  std::atomic<int> runs{0};
  ObserveInputs([&](const std::string&, const zq::platform::NetworkInput&) { ++runs; });
  terminal.RunUntil(terminal.t_s() + seconds);
  ObserveInputs(nullptr);
  return runs;
}

// The lens (139) recalibrates the forward camera at once, the installation (112) a second after
// it is answered; each holds the frames for its work, and neither ends the host's pause.
TEST(Control, APauseHoldsThroughRecalibratingSettingsUntilItsResume) {
  Terminal terminal({}, CarelessDrive());
  terminal.Boot();
  EXPECT_EQ(Control(terminal, 0, ASI_ALGO_PAUSE), 0);
  EXPECT_EQ(terminal.Common(kSetLens, LensRequest(terminal.scene().rig)).header.result, 0);
  EXPECT_EQ(RunsWithin(terminal, 1.0), 0);
  const Bytes installation = terminal.Common(kGetInstallation).payload;
  EXPECT_EQ(terminal.Common(kSetInstallation, installation).header.result, 0);
  EXPECT_EQ(RunsWithin(terminal, 3.0), 0);
  EXPECT_THAT(AlarmIds(terminal), testing::IsEmpty());

  EXPECT_EQ(Control(terminal, 0, ASI_ALGO_RESUME), 0);
  EXPECT_GT(RunsSoon(terminal), 0);
}

// A host that pauses twice, then reconnects (a new initialisation and its initial parameters), and
// sends a setting read back from the service meanwhile: one pause, held until the one resume.
TEST(Control, APauseGivenTwiceHoldsThroughAReconnectAndASetting) {
  constexpr uint32_t kGetExt = 109, kSetExt = 108;
  Terminal terminal({}, CarelessDrive());
  terminal.Boot();
  EXPECT_EQ(Control(terminal, 0, ASI_ALGO_PAUSE), 0);
  EXPECT_EQ(Control(terminal, 0, ASI_ALGO_PAUSE), 0);
  terminal.channel().Send(kApiInit);
  terminal.channel().SendCommon(kSetInitialParameters,
                                InitialParametersRequest({}, terminal.scene().rig));
  EXPECT_EQ(RunsWithin(terminal, 4.0), 0) << "after the reconnect";
  const Bytes ext = terminal.Common(kGetExt).payload;
  EXPECT_EQ(terminal.Common(kSetExt, ext).header.result, 0);
  EXPECT_EQ(RunsWithin(terminal, 3.0), 0) << "after the setting";
  EXPECT_THAT(AlarmIds(terminal), testing::IsEmpty());

  EXPECT_EQ(Control(terminal, 0, ASI_ALGO_RESUME), 0);
  EXPECT_GT(RunsSoon(terminal), 0);
}

// The host pauses at some point of the start-up: before its first initialisation, or as the
// service first sends each kind of indication (its requests for the image and the host's copy,
// its notifications that it has loaded, merged and started, ...). Whenever it came, the pause
// holds until the resume: no function runs, no warning comes, then both do.
TEST(Control, APauseGivenAnywhereInTheStartUpHoldsUntilItsResume) {
  std::vector<uint32_t> kinds = {0};  // 0: before the initialisation
  {
    Terminal terminal({}, CarelessDrive());
    terminal.on_message = [&](const Message& message) {
      if (message.header.type == kIndication &&
          std::find(kinds.begin(), kinds.end(), message.common_id) == kinds.end()) {
        kinds.push_back(message.common_id);
      }
    };
    terminal.Boot();
  }
  ASSERT_GE(kinds.size(), 4U);
  for (const uint32_t kind : kinds) {
    SCOPED_TRACE(testing::Message() << "at the first indication " << kind);
    Terminal terminal({}, CarelessDrive());
    int paused = -2;
    terminal.on_message = [&](const Message& message) {
      if (paused != -2 || message.header.type != kIndication || message.common_id != kind) return;
      paused = Control(terminal, 0, ASI_ALGO_PAUSE);
    };
    if (kind == 0) {
      SERVICE_SYMBOL(terminal.library(), ASI_InitSvcInstance)();
      paused = Control(terminal, 0, ASI_ALGO_PAUSE);
    }
    terminal.Boot();
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(RunsWithin(terminal, kCarelessDriveS), 0);
    EXPECT_THAT(AlarmIds(terminal), testing::IsEmpty());

    EXPECT_EQ(Control(terminal, 0, ASI_ALGO_RESUME), 0);
    EXPECT_GT(RunsSoon(terminal), 0);
    terminal.RunUntil(terminal.t_s() + kCarelessDriveS);
    EXPECT_GT(Alarms(terminal, kSmokingAlarm), 0);
  }
}

// A phone held still long enough is taken for a fixture at its place. A pause of the host's that
// lasts longer than that lets go of the place, though the driver channel sees no frame meanwhile:
// a call there after the pause is alarmed as the first was.
TEST(Control, APauseLetsGoOfAPlaceTakenForAFixture) {
  constexpr int kPhoneAlarm = 8;
  constexpr double kPauseFromS = 41, kResumeS = 161, kCallS = 165;
  Scene scene;
  scene.speed_kmh = 60;
  scene.driver.phone = {{1, 0}, {1, 1}, {40, 1}, {40, 0}, {kCallS, 0}, {kCallS, 1}};
  TerminalSetup setup;
  setup.functions = {"driver"};
  setup.settings = {{"call_interval_s", 5}};  // Alarmed again every 5 s while a call lasts.
  Terminal terminal(setup, scene);
  terminal.Boot();
  terminal.RunUntil(kPauseFromS);
  const auto alarmed_after = [&](double from_s) {
    std::optional<double> first_s;
    for (const Event& event : terminal.events()) {
      if (event.kind == Event::Kind::kAlarm && event.alarm_id == kPhoneAlarm &&
          event.t_s >= from_s && !first_s) {
        first_s = event.t_s;
      }
    }
    return first_s;
  };
  ASSERT_TRUE(alarmed_after(1)) << "the first call";
  EXPECT_NEAR(*alarmed_after(1), 6, 0.3);
  EXPECT_FALSE(alarmed_after(25)) << "the phone held still for over 20 s";

  EXPECT_EQ(Control(terminal, 0, ASI_ALGO_PAUSE), 0);
  terminal.RunUntil(kResumeS);
  EXPECT_EQ(Control(terminal, 0, ASI_ALGO_RESUME), 0);
  terminal.RunUntil(kCallS + 12);
  const std::optional<double> second_s = alarmed_after(kCallS);
  ASSERT_TRUE(second_s) << "the place was still taken for a fixture";
  EXPECT_NEAR(*second_s, kCallS + 5, 0.3) << "the first came 5 s after its call too";
}

// The blind-spot settings (100 the warning's times, 101 the zones) are put in force a second after
// they are answered, each holding the camera's frames for its work; neither ends the host's pause,
// so the person who walks into the blind spot is not warned of, and one sent after the resume
// brings the pause not back.
TEST(Control, APauseHoldsThroughBlindSpotSettingsUntilItsResume) {
  constexpr uint32_t kSetBlindSpotTimes = 100;
  TerminalSetup setup;
  setup.functions = {"right_rear"};
  setup.settings["blind_spot"] = 1;
  Scene scene;
  scene.speed_kmh = 15;
  scene.figures.push_back({Camera::kRightRear, Kind::kPerson, 700, {{4, 271}, {8, 431}}, 70, 150});
  Terminal terminal(setup, scene);
  terminal.Boot();
  Bytes times;
  for (const uint32_t word : {2u, 0x3F000000u, 0u}) AppendU32(times, word);  // 2 s, 0.5, 0
  // The zones the desk host gives the right rear camera at its start.
  constexpr uint32_t kEdges[] = {36,  713, 1243, 713, 145, 351, 1134, 351,
                                 109, 474, 1170, 474, 72,  597, 1207, 597};
  Bytes zones = {3, 1, 0, 0};
  for (const uint32_t value : {1280u, 720u, 713u}) AppendU32(zones, value);
  for (const uint32_t coordinate : kEdges) AppendU32(zones, coordinate);

  EXPECT_EQ(Control(terminal, 0, ASI_ALGO_PAUSE), 0);
  EXPECT_EQ(terminal.Common(kSetBlindSpotTimes, times).header.result, 0);
  EXPECT_EQ(terminal.Common(kSetBlindSpotRegion, zones).header.result, 0);
  terminal.RunUntil(7);  // The person is in the outer band from 6 s.
  EXPECT_THAT(AlarmIds(terminal), testing::IsEmpty());

  EXPECT_EQ(Control(terminal, 0, ASI_ALGO_RESUME), 0);
  EXPECT_EQ(terminal.Common(kSetBlindSpotRegion, zones).header.result, 0);
  EXPECT_GT(RunsWithin(terminal, 3.0), 0) << "after the hold";
}

TEST(Control, AStopWhileFramesFlowLeavesNoThreadAndFreesThePort) {
  Terminal terminal({}, CarelessDrive());
  terminal.Boot();
  const int threads_while_running = ThreadCount();
  terminal.WhileStepping([&] {
    for (int i = 0; i < 200; ++i) {
      Control(terminal, 0, i % 2 == 0 ? ASI_ALGO_PAUSE : ASI_ALGO_RESUME);
      SERVICE_SYMBOL(terminal.library(), ASI_WriteImageFrame)(1, i - 100, nullptr, 0);
    }
    EXPECT_EQ(StopService(terminal, 2), -1);
    EXPECT_EQ(StopService(terminal, 1), 0);
    EXPECT_EQ(StopService(terminal, 1), -1);
  });
  terminal.Step();
  // Two executors, the loop and two workers, and the host's own reader of the channel.
  while (ThreadCount() > threads_while_running - 6) std::this_thread::yield();
  EXPECT_EQ(OpenNetworks(), 0);
  EXPECT_EQ(SERVICE_SYMBOL(terminal.library(), ASI_WriteImageFrame)(1, 1, nullptr, 0), -1);
  EXPECT_THROW(PacketSocket(ChannelPort(), std::chrono::milliseconds(0)), std::runtime_error);
}

TEST(Control, FramesOfUnknownCamerasAreAcceptedAndDropped) {
  Terminal terminal({}, CarelessDrive());
  terminal.Boot();
  zq::platform::PoolFrame frame(kFrameWidth, kFrameHeight);
  const auto write = SERVICE_SYMBOL(terminal.library(), ASI_WriteImageFrame);
  for (const int camera_id : {INT32_MIN, -1, 0, 22, 30, 31, INT32_MAX}) {
    EXPECT_EQ(write(0, camera_id, frame.get(), frame.size()), 0) << camera_id;
  }
  EXPECT_EQ(write(0, ASI_CAMERA_FORWARD, frame.get(), 0), -1);
}

TEST(Control, AFurtherInitReopensTheChannelOnlyWhenAskedTo) {
  const ServiceLibrary library;
  const auto init = SERVICE_SYMBOL(library, ASI_InitSvcInstance);
  uint8_t& reopen = *SERVICE_SYMBOL(library, gReopenPktCh);
  init();
  HostChannel first;
  EXPECT_EQ(init(), 0);
  EXPECT_EQ(first.Common(kHeartbeat).header.result, 0);

  reopen = 1;
  EXPECT_EQ(init(), 0);
  EXPECT_EQ(reopen, 0);
  EXPECT_THROW(first.Common(kHeartbeat), std::runtime_error);
  EXPECT_EQ(HostChannel().Common(kHeartbeat).header.result, 0);
}

TEST(Control, TheHostsMonitorHearsOfFramesAndIsNotReplacedByNull) {
  static std::atomic<int> forward_frames{0};
  Terminal terminal({}, CarelessDrive());
  terminal.Boot();
  const auto set_monitor = SERVICE_SYMBOL(terminal.library(), SetWriteMonitorFunc);
  set_monitor(
      [](uint32_t code, uint32_t, const char*, bool) { forward_frames += code == 0xAAA0000; });
  set_monitor(nullptr);
  terminal.RunUntil(0.5);
  EXPECT_EQ(forward_frames, 4) << "one every 0.12 s";
}

TEST(Control, AHostMayExitWithTheServiceRunning) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const auto drive_and_exit = [] {
    auto* const terminal = new Terminal({}, CarelessDrive());
    terminal->Boot();
    terminal->RunUntil(0.5);
    zq::platform::SetClockRate(1);
    // A camera that is still at work during the stop.
    std::thread([terminal] {
      zq::platform::PoolFrame frame(kFrameWidth, kFrameHeight);
      const auto write = SERVICE_SYMBOL(terminal->library(), ASI_WriteImageFrame);
      while (write(0, ASI_CAMERA_FORWARD, frame.get(), frame.size()) == 0) ++frame->count;
    }).detach();
    std::exit(0);
  };
  EXPECT_EXIT(drive_and_exit(), testing::ExitedWithCode(0), "AlgoMng:unint done");
}

/// Runs `host` in a process of its own and gives its exit status, or nothing when it has not
/// ended within `patience`, in which case it is killed.
std::optional<int> RunHost(const std::function<int()>& host, std::chrono::seconds patience) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // The library fills the standard output and the log.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(EXIT_FAILURE);
    zq::platform::SetLogSink([](int, std::string_view, std::string_view) {});
    _exit(host());
  }
  const auto deadline = std::chrono::steady_clock::now() + patience;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A start and an unload take well under a second; a sanitizer makes that a few.
constexpr std::chrono::seconds kHostPatience{60};

// From the start to the unload or the exit. The threads are still being born during the first.
constexpr int kDelaysUs[] = {0, 0, 0, 100, 300, 1'000, 2'000, 4'000};
constexpr int kRounds = 8;

TEST(Control, AnUnloadAtAnyMomentAfterTheStartEndsEveryThread) {
  enum Verdict { kStopped, kThreadsLeft, kStillLoaded };
  for (int round = 0; round < kRounds; ++round) {
    for (const int delay_us : kDelaysUs) {
      const auto start_and_unload = [delay_us] {
        // The thread sanitizer starts a thread of its own along with a process's first one.
        std::thread([] {}).join();
        const int threads_before = ThreadCount();
        {
          const ServiceLibrary library;
          SERVICE_SYMBOL(library, ASI_InitSvcInstance)();
          std::this_thread::sleep_for(microseconds(delay_us));
        }
        if (dlopen("libadas_svc.so", RTLD_NOW | RTLD_NOLOAD) != nullptr) return kStillLoaded;
        // A joined thread leaves the process's list a moment after the join has returned.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ThreadCount() > threads_before) {
          if (std::chrono::steady_clock::now() > deadline) return kThreadsLeft;
          std::this_thread::yield();
        }
        return kStopped;
      };
      ASSERT_EQ(RunHost(start_and_unload, kHostPatience), kStopped) << delay_us << " us";
    }
  }
}

TEST(Control, AnExitAtAnyMomentAfterTheStartExits) {
  for (int round = 0; round < kRounds; ++round) {
    for (const int delay_us : kDelaysUs) {
      const auto start_and_exit = [delay_us] {
        const ServiceLibrary library;
        SERVICE_SYMBOL(library, ASI_InitSvcInstance)();
        std::this_thread::sleep_for(microseconds(delay_us));
        std::exit(3);
        return 0;
      };
      ASSERT_EQ(RunHost(start_and_exit, kHostPatience), 3) << delay_us << " us";
    }
  }
}

TEST(Control, UnloadingTheLibraryStopsTheService) {
  {
    Terminal terminal({}, CarelessDrive());
    terminal.Boot();
    terminal.RunUntil(0.5);
  }
  EXPECT_EQ(OpenNetworks(), 0);
  EXPECT_EQ(LiveBlocks(), 0);
}

}  // namespace
}  // namespace sim
