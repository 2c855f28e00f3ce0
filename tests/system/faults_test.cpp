// Whatever fails around the service, the host learns of it, nothing is lost and alarms go on.

#include <gmock/gmock.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>

#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/testing.h"
#include "sim/scene/device_files.h"
#include "sim/scene/frames.h"
#include "sim/scene/scripted_networks.h"
#include "tests/system/drives.h"
#include "tests/system/footprint.h"

namespace sim {
namespace {

namespace fs = std::filesystem;
namespace platform = zq::platform;
using platform::testing::Call;
using testing::ElementsAre;

const std::string kData = "/appset/qmconfig/data";
const std::string kDatabase = kData + "/zq_faceid.db";
constexpr int kDriver = 1, kNewcomer = 5;

TerminalSetup WithIdentification(std::vector<int> drivers = {kDriver}) {
  TerminalSetup setup;
  setup.functions = {"forward", "driver", "identification"};
  setup.drivers = std::move(drivers);
  return setup;
}

int Register(Terminal& terminal, int identity) {
  return terminal.Common(kAddDriver, AddDriverRequest(identity, "New", Portrait(identity)))
      .header.result;
}

// The payload has 4 bytes ahead of its entries, and each entry begins with the driver's id. Two
// drivers make 4 + 2 * 37 = 78 bytes, so ids are read at 4 and 41; a payload of 4 bytes or fewer
// gives an empty list.
std::vector<uint32_t> Drivers(Terminal& terminal) {
  constexpr size_t kEntryBytes = 37;
  const Bytes list = terminal.Common(kListDrivers).payload;
  std::vector<uint32_t> ids;
  for (size_t at = 4; at < list.size(); at += kEntryBytes) ids.push_back(ReadU32(list, at));
  return ids;
}

// Exactly one of each: an alarm that is repeated fails the test just as a missing one does.
void ExpectBothAlarms(const Terminal& terminal) {
  EXPECT_EQ(Alarms(terminal, kSmokingAlarm), 1);
  EXPECT_EQ(Alarms(terminal, kCollisionAlarm), 1);
}

// ---- Storage

/// Makes root heed permissions like anybody else, in this thread and those that it starts.
void HeedPermissions() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3]{};
  ASSERT_EQ(syscall(SYS_capget, &header, sets), 0);
  // Only the effective set is cut, and only for the calling thread. Threads started later inherit
  // it, while those already running keep theirs, so this has to come before the terminal is made
  // and booted.
  sets[0].effective &= ~(1U << CAP_DAC_OVERRIDE);
  ASSERT_EQ(syscall(SYS_capset, &header, sets), 0);
}

// The directory is included because SQLite creates its journal next to the database. Removing the
// permission stops root only after `HeedPermissions`. A path that does not exist yet is skipped,
// as `fs::permissions` would throw on it.
void SetReadOnly(bool on) {
  for (const std::string& path : {kData, kDatabase}) {
    if (!platform::FileExists(path)) continue;
    fs::permissions(platform::DevicePath(path), fs::perms::owner_write,
                    on ? fs::perm_options::remove : fs::perm_options::add);
  }
}

/// Every write that reaches beyond `kRoomBytes` of its file stops there.
template <rlim_t kRoomBytes>
void SetFull(bool on) {
  // By default this signal ends the process; ignored, it lets the write fail with an error that
  // the service can report.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit moves, so it can be raised to the hard one again. It holds for every file
  // of the process: with 24 KiB, a database of five 4 KiB pages can grow by one page before writes
  // fail.
  limit.rlim_cur = on ? kRoomBytes : limit.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

/// Inverts some bytes of the database, or inverts them back.
template <size_t kOffset>
void SetCorrupt(bool /*on*/) {
  // Inverting twice gives the old byte, 0x53 to 0xAC and back to 0x53, so `on` is not needed but
  // calls must come in pairs. A missing or too short database throws here.
  std::string bytes = platform::ReadTextFile(kDatabase).value();
  for (size_t i = 0; i < 16; ++i) bytes.at(kOffset + i) ^= '\xFF';
  WriteDeviceFile(kDatabase, bytes);
}

struct StorageFault {
  const char* name;
  void (*set)(bool on);
  // The result that a registration must get while the fault is on.
  int answer;
};

// The database has five pages of 4 KiB, of which the second is the table's root.
constexpr StorageFault kStorageFaults[] = {
    {"Full", SetFull<0>, SQLITE_IOERR},
    {"FullInMidTransaction", SetFull<24 << 10>, SQLITE_IOERR},
    {"ReadOnly", SetReadOnly, SQLITE_READONLY},
    {"CorruptHeader", SetCorrupt<0>, SQLITE_NOTADB},
    {"CorruptTable", SetCorrupt<4096>, SQLITE_CORRUPT},
};

class Storage : public testing::TestWithParam<StorageFault> {};
INSTANTIATE_TEST_SUITE_P(Faults, Storage, testing::ValuesIn(kStorageFaults),
                         [](const auto& info) { return info.param.name; });

// Each fault is switched on after the boot and off before the checks, so results obtained under it
// are kept in variables until then. The same registration is then repeated and must succeed, which
// shows that the refused one left nothing behind.
TEST_P(Storage, RefusesANewDriverAndKeepsEverythingElseWorking) {
  HeedPermissions();
  TerminalSetup setup = WithIdentification();
  setup.identify_at_s = {1};
  Terminal terminal(setup, CarelessDrive());
  terminal.Boot();
  const Bytes old_eeprom = terminal.channel().Eeprom();

  GetParam().set(true);
  const int answer = Register(terminal, kNewcomer);
  terminal.RunUntil(kCarelessDriveS);
  Bytes warnings = terminal.Common(kGetWarnings).payload;
  // One byte has to differ from the settings in force, or the EEPROM comparison below could not
  // tell a write from none.
  ++warnings.at(24);
  const int set_answer = terminal.Common(kSetWarnings, warnings).header.result;
  terminal.RunUntil(kCarelessDriveS + 0.5);
  GetParam().set(false);  // before any verdict is printed, which may be to a file

  EXPECT_EQ(answer, GetParam().answer);
  ExpectBothAlarms(terminal);
  EXPECT_EQ(Recognitions(terminal, kDriver), 1);
  EXPECT_EQ(set_answer, 0);
  EXPECT_NE(terminal.channel().Eeprom(), old_eeprom);
  EXPECT_THAT(Drivers(terminal), ElementsAre(kDriver));
  EXPECT_EQ(Register(terminal, kNewcomer), 0);
  EXPECT_THAT(Drivers(terminal), ElementsAre(kDriver, kNewcomer));
}

TEST(Faults, TheServiceStartsOnAReadOnlyDirectoryWithRubbishForADatabase) {
  HeedPermissions();
  Terminal terminal(WithIdentification({}), CarelessDrive());
  const std::string rubbish(10'000, 'x');
  WriteDeviceFile(kDatabase, rubbish);
  WriteDeviceFile("/appset/qmconfig/imagefusion_calibration.bin", rubbish);
  // This comes after both files are written, since with permissions heeded the test could not
  // write them either.
  SetReadOnly(true);
  terminal.Boot();
  terminal.RunUntil(kCarelessDriveS);
  ExpectBothAlarms(terminal);
  // The answer is the one for a file that is no database, not the one for a read-only file, even
  // though both faults are present.
  EXPECT_EQ(terminal.Common(kListDrivers).header.result, SQLITE_NOTADB);
  EXPECT_EQ(Register(terminal, kNewcomer), SQLITE_NOTADB);
  SetReadOnly(false);
}

// ---- The engine

class Engine : public testing::TestWithParam<std::pair<const char*, Call>> {};
INSTANTIATE_TEST_SUITE_P(Faults, Engine,
                         testing::Values(std::pair("Input", Call::kNetSet),
                                         std::pair("Run", Call::kNetProc),
                                         std::pair("Output", Call::kNetGet),
                                         std::pair("Scaler", Call::kScale)),
                         [](const auto& info) { return info.param.first; });

TEST_P(Engine, RaisesNothingFalseWhileItFailsAndWarnsAgainAfterwards) {
  // The outage outlasts the 2 s delays set below, so a service that took missing results for an
  // absent driver or a covered camera would raise its alarm within it.
  constexpr double kOutageS = 4;
  constexpr int kNotEnrolled = 100, kDriverCameOrWent = 14;
  TerminalSetup setup = WithIdentification();
  setup.functions.insert("cabin");
  setup.settings = {{"absence_s", 2},
                    {"driver_camera_covered_s", 2},
                    {"belt", 1},
                    {"belt_s", 2},
                    {"hands_off", 1},
                    {"road_camera_covered", 1},
                    {"road_camera_covered_s", 2}};
  Scene scene = CarelessDrive();
  // The car is moved away by what is driven until the outage ends: 5 s at 50 km/h is about 69 m,
  // so the gap of 65 m becomes about 134 m and is back at 65 m when the engine recovers. The
  // cigarette appears at that moment too, and the usual 3 s suffice for both alarms.
  scene.road_users[0].gap_m += scene.TravelledM(1 + kOutageS);
  scene.driver.cigarette = Curve::Step(1 + kOutageS, 0, 1);
  Terminal terminal(setup, scene);
  terminal.Boot();
  terminal.RunUntil(1);
  // Counted after a second of driving, so that what the service holds while running is included;
  // the equal count at the end shows that failed calls leak no blocks.
  const int blocks = platform::testing::LiveBlocks();

  platform::testing::Fail(GetParam().second, 0, platform::testing::kForever);
  EXPECT_EQ(Register(terminal, kNewcomer), kNotEnrolled);
  terminal.RunUntil(1 + kOutageS);
  platform::testing::ClearFailures();
  terminal.RunUntil(1 + kOutageS + kCarelessDriveS);

  // The list is complete, so any further alarm, during the outage or after it, fails the test.
  EXPECT_THAT(AlarmIds(terminal),
              testing::UnorderedElementsAre(kDriverCameOrWent, kSmokingAlarm, kCollisionAlarm));
  EXPECT_THAT(Drivers(terminal), ElementsAre(kDriver));
  EXPECT_EQ(platform::testing::LiveBlocks(), blocks);
}

TEST(Faults, ANetworkThatAlwaysThrowsTakesNoOtherCameraWithIt) {
  Terminal terminal({}, CarelessDrive());
  platform::Network broken = ScriptedNetwork("adas_detect");
  broken.run = [](const auto&, auto&) -> bool { throw std::runtime_error("broken"); };
  platform::RegisterNetwork("adas_detect", broken);
  terminal.Boot();
  // Capturing starts after the boot, so the message has to come from the drive itself.
  testing::internal::CaptureStdout();
  terminal.RunUntil(kCarelessDriveS);
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              testing::HasSubstr("vendor_ai_net_proc error"));
  EXPECT_EQ(Alarms(terminal, kSmokingAlarm), 1);
  EXPECT_EQ(Alarms(terminal, kCollisionAlarm), 0);
}

// ---- The host

/// Requests whose answers, which repeat the header, come to 24 MB: more than all buffers hold.
void AskForTooMuch(Terminal& terminal) {
  PacketHeader header;
  header.api_id = kApiRealTime;
  header.sequence = 0xFFFFFF;
  header.context.resize(60'000);
  // The packet is encoded once and sent 400 times; 400 contexts of 60,000 bytes make the 24 MB.
  const Bytes packet = EncodePacket({header, EncodeVehicleReport({Bytes(6), 50})});
  for (int i = 0; i < 400; ++i) terminal.channel().SendPacket(packet);
}

TEST(Faults, AHostThatStopsReadingGetsItsAlarmsAndMayCarryOnLater) {
  // 10 MiB is well below the 24 MB of answers, so the heap check fails if the service queues them
  // all.
  constexpr int64_t kBacklogBytes = 10 << 20;
  std::atomic<int> complaints{0};
  platform::SetLogSink([&](int severity, std::string_view, std::string_view text) {
    // The comparison adds 1 or 0, so only errors whose text begins with "TX " are counted.
    complaints += severity == X_LOG_ERROR && text.substr(0, 3) == "TX ";
  });
  Terminal terminal({}, CarelessDrive());
  terminal.Boot();
  // No reports: in the pause after one, the service would wait for the clock and not read.
  Bytes no_overlays = OverlayRequest();
  std::fill_n(no_overlays.begin() + 4, 3, 0);
  terminal.Common(kSetControl, no_overlays);
  terminal.RunUntil(0.4);
  const int64_t heap_bytes = Footprint::Now().heap_bytes;

  terminal.channel().SetReading(false);
  AskForTooMuch(terminal);
  terminal.RunUntil(kCarelessDriveS);
  // The sink refers to `complaints`, a local of this test, and must not outlive it.
  platform::SetLogSink(nullptr);
  ExpectBothAlarms(terminal);
  EXPECT_GT(complaints, 0);
  EXPECT_LT(Footprint::Now().heap_bytes, heap_bytes + kBacklogBytes);

  // Only whole packets were left out, or the reader would throw.
  terminal.channel().SetReading(true);
  terminal.Step();
  EXPECT_EQ(terminal.Common(kHeartbeat).header.result, 0);
}

}  // namespace
}  // namespace sim
