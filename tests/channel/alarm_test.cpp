#include <atomic>
#include <thread>

#include "adas/service.h"
#include "platform/clock_control.h"
#include "tests/channel/channel_fixture.h"
#include "tests/support/own_process.h"

namespace {

// Unguarded on purpose: the library promises one call at a time.
std::vector<sim::Bytes> g_events;
std::atomic<int> g_calls_in_progress{0};

}  // namespace

int ASI_OnEventInd(void*, uint32_t, const ASI_AlarmEvent* event) {
  EXPECT_EQ(++g_calls_in_progress, 1);
  std::this_thread::yield();
  const auto* bytes = reinterpret_cast<const uint8_t*>(event);
  g_events.emplace_back(bytes, bytes + 56);
  --g_calls_in_progress;
  return 0;
}

namespace test {
namespace {

using zq::rpc::WarnAudio;
using zq::rpc::zq_play_audio;
class Alarm : public ChannelTest {
 protected:
  void SetUp() override {
    g_events.clear();  // The host's callback keeps what it was given for the life of the process.
    ChannelTest::SetUp();
  }
};

// Alarms are numbered from 1 for the life of the process, so this one has a process of its own.
TEST_F(Alarm, RecordsAreExact) {
  RunInOwnProcess([&] {
    host_->Request(sim::kApiRealTime, sim::EncodeVehicleReport(
                                          {Hex("24 12 26 10 30 59"), 72, 1, 2, 3, 0x0456, 0x0789}));
    zq::platform::HoldClock();
    zq::platform::SetClock(0x7712345678 * 1000);

    const struct {
      int id;
      uint8_t group;
      uint8_t number;
    } kAlarms[] = {{6, 2, 0}, {42, 2, 36}, {43, 1, 0}, {95, 1, 52}, {96, 3, 0}, {128, 3, 32}};
    std::vector<Bytes> expected;
    for (const auto& [id, group, number] : kAlarms) {
      zq_play_audio(WarnAudio{0}, 0, 0);  // Raises nothing and takes no number.
      zq_play_audio(WarnAudio{id}, 0x22, 128);
      expected.push_back(Words({static_cast<uint32_t>(expected.size() + 1)}) +
                         Bytes{128, number, 0, 0, 0x22, 0, 0, 72} + Words({0x0456, 0x12345678}) +
                         Hex("24 12 26 10 30 59 89 07") + Bytes{group} + Bytes(27));
    }
    Stop();
    zq_play_audio(WarnAudio::kFatigue, 0, 0);
    EXPECT_EQ(g_events, expected);
  });
}

TEST_F(Alarm, ThreadsTakeTurnsAndSeeWholeVehicleReports) {
  constexpr int kThreads = 4;
  constexpr int kAlarmsEach = 100;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([] {
      for (int n = 0; n < kAlarmsEach; ++n) zq_play_audio(WarnAudio::kHeadway, 0, 0);
    });
  }
  for (uint32_t value = 1; value <= 50; ++value) {
    host_->Request(sim::kApiRealTime, sim::EncodeVehicleReport({{}, value, 0, 0, 0, value, 0}));
  }
  for (std::thread& thread : threads) thread.join();

  ASSERT_EQ(g_events.size(), size_t{kThreads * kAlarmsEach});
  // The numbers go on from the alarms of earlier tests in this process.
  uint32_t sequence = sim::ReadU32(g_events.front(), 0) - 1;
  for (const Bytes& event : g_events) {
    EXPECT_EQ(sim::ReadU32(event, 0), ++sequence);
    EXPECT_EQ(event[11], sim::ReadU32(event, 12)) << "speed and altitude of one report";
  }
}

}  // namespace
}  // namespace test
