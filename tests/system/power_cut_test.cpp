// A host that does nothing but store things is killed at random moments, each time on the device
// that the last one left. ADAS_POWER_CUTS says how often; `./dev soak` asks for 200.

#include <gmock/gmock.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <numeric>
#include <random>
#include <thread>

#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"
#include "sim/scene/device_files.h"
#include "sim/scene/frames.h"
#include "sim/scene/scripted_networks.h"
#include "tests/system/drives.h"

namespace sim {
namespace {

namespace platform = zq::platform;
using testing::AnyOf;

const std::string kData = "/appset/qmconfig/data";
const std::string kEeprom = "/usr_data/host_eeprom.bin";  // the host's own
const std::string kImageCopy = kData + "/EepV3_Data.bin";
const std::string kSurround = "/imagefusion_calibration.bin";
constexpr size_t kImageBytes = 1944;
constexpr int kDriver = 7;

// ---- The host, in a process of its own. It throws when something is wrong.

void Require(bool holds, const std::string& what) {
  if (!holds) throw std::runtime_error(what);
}

Bytes Ask(Terminal& terminal, uint32_t common_id, const Bytes& payload = {}) {
  const Message answer = terminal.Common(common_id, payload);
  Require(answer.header.result == 0, "request " + std::to_string(common_id) + " was answered " +
                                         std::to_string(answer.header.result));
  return answer.payload;
}

/// Keeps the version, plus `kBase`, in one byte of a parameter record.
template <uint32_t kGet, uint32_t kSet, size_t kOffset, int kBase>
struct InRecord {
  static int Load(Terminal& terminal) { return Ask(terminal, kGet).at(kOffset) - kBase; }
  static void Store(Terminal& terminal, int version) {
    Bytes record = Ask(terminal, kGet);
    record.at(kOffset) = static_cast<uint8_t>(kBase + version);
    Ask(terminal, kSet, record);
    terminal.RunUntil(terminal.t_s() + 3);  // written back, applied, calibrated, written back
  }
};
using SmokingSpeed = InRecord<kGetWarnings, kSetWarnings, 24, 30>;
using CameraHeight = InRecord<kGetInstallation, kSetInstallation, 0, 140>;

/// The name and the face both tell the version, so half an update shows.
int LoadDriver(Terminal& terminal) {
  const Bytes list = Ask(terminal, kListFeatures, DriverId(kDriver));
  const int version = std::atoi(reinterpret_cast<const char*>(&list.at(4)));
  const std::vector<float> face = FeatureOf(version);
  std::vector<float> stored(face.size());
  std::memcpy(stored.data(), &list.at(44), stored.size() * sizeof(float));
  const auto dot = [&](const auto& other) {
    return std::inner_product(stored.begin(), stored.end(), other.begin(), 0.0);
  };
  Require(dot(face) > 0.9 * std::sqrt(dot(stored)), "the driver's face is not that of the name");
  return version;
}

void StoreDriver(Terminal& terminal, int version) {
  const bool is_new = ReadU32(Ask(terminal, kListDrivers), 0) == 0;
  Ask(terminal, is_new ? kAddDriver : kUpdateDriver,
      AddDriverRequest(kDriver, std::to_string(version), Portrait(version)));
}

int LoadEyeThreshold(Terminal&) {
  return std::stoi(platform::ReadTextFile(kData + "/KTDFW.txt").value()) - 80;
}

void StoreEyeThreshold(Terminal& terminal, int version) {
  constexpr uint32_t kDebugRequest = 194;
  Bytes request;
  for (const int word : {0, 0, 33, 50, 0, 80 + version}) AppendU32(request, word);
  terminal.channel().SendCommon(kDebugRequest, request);
  Ask(terminal, kHeartbeat);
}

/// Something that the host stores in versions 1 to `kIdentities`.
struct Item {
  const char* name;
  int (*load)(Terminal&);
  void (*store)(Terminal&, int version);
};
constexpr Item kItems[] = {
    {"the warning settings", SmokingSpeed::Load, SmokingSpeed::Store},
    {"the calibration", CameraHeight::Load, CameraHeight::Store},
    {"the driver", LoadDriver, StoreDriver},
    {"the eye threshold", LoadEyeThreshold, StoreEyeThreshold},
};

/// What the hosts know of each other, in memory that outlives them.
struct Ledger {
  struct Versions {
    std::atomic<int> stored, begun;  // 0 for none
  };
  Versions items[std::size(kItems)];
  std::atomic<bool> has_booted;
};

void CheckItems(Terminal& terminal, Ledger& ledger) {
  for (size_t i = 0; i < std::size(kItems); ++i) {
    auto& [stored, begun] = ledger.items[i];
    if (stored == 0) continue;
    const int found = kItems[i].load(terminal);
    Require(found == stored || found == begun,
            std::string(kItems[i].name) + ": version " + std::to_string(found) + ", not " +
                std::to_string(stored) + " or " + std::to_string(begun));
    stored = found;
    begun = found;
  }
}

void StoreItems(Terminal& terminal, Ledger& ledger) {
  for (size_t i = 0; i < std::size(kItems); ++i) {
    auto& [stored, begun] = ledger.items[i];
    begun = stored % kIdentities + 1;
    kItems[i].store(terminal, begun);
    stored = begun.load();
  }
}

/// Boots and checks what it finds. Then it stores for ever, or else once and drives.
void Live(Ledger& ledger, bool until_killed) {
  platform::SetLogSink([](int, std::string_view, std::string_view) {});
  Require(std::freopen("/dev/null", "w", stdout) != nullptr, "no /dev/null");
  TerminalSetup setup;
  setup.functions = {"forward", "driver", "identification"};
  setup.has_cameras = !until_killed;  // their frames would only take time
  Terminal terminal(setup, CarelessDrive());
  terminal.on_message = [](const Message& message) {
    if (message.common_id != kWriteEeprom) return;
    Require(platform::ReplaceFile(kEeprom, message.payload.data(), message.payload.size()),
            kEeprom);
  };
  terminal.Boot(platform::ReadFile(kEeprom).value_or(HostChannel::BlankEeprom()));
  CheckItems(terminal, ledger);
  ledger.has_booted = true;
  while (until_killed) StoreItems(terminal, ledger);

  terminal.RunUntil(kCarelessDriveS + 1);
  Require(Alarms(terminal, kCollisionAlarm) == 1, "no collision alarm");
  StoreItems(terminal, ledger);
}

// ---- The hand on the switch.

/// Counts the changes to the files in the two directories that survive a power cut.
class StorageWatch {
 public:
  StorageWatch() {
    for (const std::string& directory : {kData, std::string("/usr_data")}) {
      inotify_add_watch(fd_, platform::DevicePath(directory).c_str(),
                        IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_DELETE);
    }
  }
  ~StorageWatch() { close(fd_); }

  /// Those since the last call. Waits a moment for the first.
  int TakeChanges() const {
    pollfd readable{fd_, POLLIN, 0};
    if (poll(&readable, 1, 10) <= 0) return 0;
    alignas(inotify_event) char events[4096];
    const ssize_t size = read(fd_, events, sizeof events);
    int count = 0;
    for (ssize_t at = 0; at < size; ++count) {
      at += static_cast<ssize_t>(sizeof(inotify_event) +
                                 reinterpret_cast<inotify_event*>(events + at)->len);
    }
    return count;
  }

 private:
  const int fd_ = inotify_init1(IN_CLOEXEC);
};

class PowerCuts : public testing::Test {
 protected:
  PowerCuts() {
    platform::MakeDirectories(kData);
    WriteDeviceFile("/appset/qmconfig" + kSurround, surround_);
  }
  ~PowerCuts() override { munmap(&ledger_, sizeof ledger_); }

  void LiveToTheEnd() {
    int status = -1;
    waitpid(StartHost(false), &status, 0);
    EXPECT_EQ(status, 0);
  }

  /// The moment is counted in file changes, so that it falls among the writes at any speed.
  void CutAfter(int changes, bool from_power_on) {
    const StorageWatch watch;
    const pid_t host = StartHost(true);
    while (changes > 0) {
      const int seen = watch.TakeChanges();
      if (from_power_on || ledger_.has_booted) changes -= seen;
      ASSERT_EQ(waitpid(host, nullptr, WNOHANG), 0) << "the host has ended by itself";
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random_() % 2 * (random_() % 500)));
    kill(-host, SIGKILL);
    int status = 0;
    waitpid(host, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }

  /// Gives the start two more files to write.
  void MakeWorkForTheStart() {
    const std::string marker = "/appset/cfgocc.ini";
    platform::FileExists(marker) ? void(platform::RemovePath(marker))
                                 : WriteDeviceFile(marker, "1");
    platform::RemovePath(kData + kSurround);
  }

  void ExpectWholeFiles(const std::optional<Bytes>& old_image, const Bytes& new_image) const {
    EXPECT_THAT(platform::ReadFile(kImageCopy), AnyOf(old_image, new_image));
    EXPECT_TRUE(platform::ReadTextFile(kData + kSurround).value_or(surround_) == surround_);
    EXPECT_THAT(platform::ReadTextFile("/usr_data/cover.ini").value_or(""),
                testing::MatchesRegex("([a-z_]+: [0-9.]+\n){6}"));
    EXPECT_EQ(DatabaseVerdict(), "ok");
  }

  std::mt19937 random_{1};

 private:
  pid_t StartHost(bool until_killed) {
    ledger_.has_booted = false;
    std::fflush(nullptr);
    const pid_t host = fork();
    // A group of its own, so that the cut also ends the programs that it runs.
    setpgid(host, host);
    if (host != 0) return host;
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // or an interrupted test would leave it storing for ever
    try {
      Live(ledger_, until_killed);
      _exit(EXIT_SUCCESS);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "host: %s\n", error.what());
      _exit(EXIT_FAILURE);
    }
  }

  /// Of a copy: an unfinished transaction must be left for the service to find.
  static std::string DatabaseVerdict() {
    for (const std::string file : {"/zq_faceid.db", "/zq_faceid.db-journal"}) {
      if (!platform::CopyFile(kData + file, file)) platform::RemovePath(file);
    }
    sqlite3* db = nullptr;
    sqlite3_open(platform::DevicePath("/zq_faceid.db").c_str(), &db);
    std::string verdict;
    const auto append = [](void* text, int, char** row, char**) {
      *static_cast<std::string*>(text) += row[0];
      return 0;
    };
    sqlite3_exec(db, "pragma integrity_check", append, &verdict, nullptr);
    sqlite3_close(db);
    return verdict;
  }

  const std::string surround_ = std::string(200'000, 's');
  Ledger& ledger_ = *new (mmap(nullptr, sizeof(Ledger), PROT_READ | PROT_WRITE,
                               MAP_SHARED | MAP_ANONYMOUS, -1, 0)) Ledger{};
};

TEST_F(PowerCuts, EveryRestartBootsAndFindsTheOldOrTheNew) {
  // About as many changes as a start makes, and as one round of the items does.
  constexpr int kChangesOfAStart = 14, kChangesOfARound = 60;
  const int cuts = std::max(8, FromEnvironment("ADAS_POWER_CUTS"));
  LiveToTheEnd();
  for (int cut = 1; cut <= cuts && !HasFailure(); ++cut) {
    SCOPED_TRACE(testing::Message() << "cut " << cut);
    const std::optional<Bytes> old_image = platform::ReadFile(kImageCopy);
    const Bytes new_image = platform::ReadFile(kEeprom, kImageBytes).value();
    const bool in_start = cut % 4 == 0;
    if (in_start) MakeWorkForTheStart();
    const int span = in_start ? kChangesOfAStart : kChangesOfARound;
    CutAfter(1 + static_cast<int>(random_() % span), in_start);
    ExpectWholeFiles(old_image, new_image);
  }
  LiveToTheEnd();
}

}  // namespace
}  // namespace sim
