// A fault of the host's speed signal, a sample of 0 or a spike, silences no warning that the
// cameras see: each comes when it would have come with a sound signal.

#include <algorithm>
#include <optional>
#include <sstream>

#include "adas_svc/algo/blind_spot/bsd_region.h"
#include "adas_svc/algo/blind_spot/th_bsd.h"
#include "adas_svc/algo/driver/th_dms.h"
#include "adas_svc/algo/driver/th_wrongdoing.h"
#include "adas_svc/algo/forward/th_adas.h"
#include "tests/algo/algo_fixture.h"

namespace test {
namespace {

constexpr uint32_t kReportMs = 200;  // as hosts report, and as the service cycles
constexpr uint32_t kFrameMs = 40;

struct Warning {
  const char* name;
  int channel;
  Result result;
  int alarm;
};

struct Pattern {
  const char* name;
  uint8_t driving_kmh;
  std::vector<std::pair<uint32_t, uint8_t>> faults;  ///< For so many ms the host reports so much.
};

_ObjectInfo Somebody() { return Object(7, 1, 600, 400, 700, 600); }

Result Seen(uint32_t event, const std::vector<_ObjectInfo>& objects) {
  Result result = ResultOf(event, objects);
  result.nDangerLevel = 2;
  return result;
}

class SpeedDropout : public AlgoTest {
 protected:
  SpeedDropout() {
    EditExt([](auto& ext) { ext.u8PhoneEnable = ext.u8BsdEnable = 1; });
    adas_ = Start<th_adas>(DATA_CHANNEL_ADAS);
    dms_ = Start<th_dms>(DATA_CHANNEL_DSM);
    cabin_ = Start<th_wrongdoing>(DATA_CHANNEL_BELT);
    for (const auto& [channel, position] :
         {std::pair{DATA_CHANNEL_BSD_LEFT_REAR, ASI_BSD_LEFT_REAR},
          std::pair{DATA_CHANNEL_BSD_RIGHT_REAR, ASI_BSD_RIGHT_REAR}}) {
      blind_spots_.push_back(Start<th_bsd>(channel, position));
      const _BsdWarnRegion region = GetDefaultFishParam(ASI_BSD_FRONT);
      blind_spots_.back()->SetBsdRegion(&region);
    }
  }

  void Cycle() {
    adas_->OnEnvent();
    dms_->OnEnvent();
    cabin_->OnEnvent();
    for (const auto& blind_spot : blind_spots_) blind_spot->OnEnvent();
  }

  /// Reports `kmh` for `duration_ms`, as the host does, while the camera sees nothing.
  void Report(uint8_t kmh, uint32_t duration_ms, int channel) {
    for (uint32_t t_ms = 0; t_ms < duration_ms; t_ms += kReportMs) {
      ReportSpeed(kmh);
      Cycle();
      Show(channel, ResultOf(0, {Somebody()}), kReportMs);
    }
  }

  /// After a steady drive and the pattern's fault, the camera sees the warning's cause for 3 s
  /// from the first report of the sound speed on. How long after that the alarm came, if at all.
  std::optional<uint32_t> AlarmDelayMs(const Warning& warning, const Pattern& pattern) {
    Advance(4'000'000);  // Every interval of the last drive is over.
    for (int kmh = vehicle_.SpeedKmh(); kmh != pattern.driving_kmh;) {
      kmh += std::clamp(pattern.driving_kmh - kmh, -8, 8);  // as quick as a vehicle
      Report(static_cast<uint8_t>(kmh), kReportMs, warning.channel);
    }
    Report(pattern.driving_kmh, 2000, warning.channel);
    for (const auto& [duration_ms, kmh] : pattern.faults) Report(kmh, duration_ms, warning.channel);
    TakeAlarms();
    for (uint32_t t_ms = 0; t_ms < 3000; t_ms += kFrameMs) {
      if (t_ms % kReportMs == 0) {
        ReportSpeed(pattern.driving_kmh);
        Cycle();
      }
      Show(warning.channel, warning.result, kFrameMs);
      for (const Alarm& alarm : TakeAlarms()) {
        if (alarm.id == warning.alarm) return t_ms;
      }
    }
    return std::nullopt;
  }

  std::unique_ptr<th_adas> adas_;
  std::unique_ptr<th_dms> dms_;
  std::unique_ptr<th_wrongdoing> cabin_;
  std::vector<std::unique_ptr<th_bsd>> blind_spots_;
};

std::string InWords(const std::optional<uint32_t>& delay_ms) {
  return delay_ms ? std::to_string(*delay_ms) + " ms" : "never";
}

TEST_F(SpeedDropout, EveryWarningComesAsItWouldWithASoundSignal) {
  const Warning warnings[] = {
      {"collision", DATA_CHANNEL_ADAS, Seen(EVENT_FCW, {Object(3, 2, 560, 300, 720, 420)}), 44},
      {"lane departure", DATA_CHANNEL_ADAS, Seen(EVENT_LDW_LEFT, {}), 45},
      {"phone", DATA_CHANNEL_DSM, DriverResult(EVENT_CALL), 8},
      {"closed eyes", DATA_CHANNEL_DSM, DriverResult(EVENT_EYE_CLOSING), 7},
      {"cabin phone", DATA_CHANNEL_BELT,
       Seen(EVENT_PHONE, {Object(0, 0, 300, 400, 600, 700), Object(1, 3, 320, 400, 370, 480)}), 28},
      {"blind spot left", DATA_CHANNEL_BSD_LEFT_REAR, Seen(EVENT_BSD_WARN, {Somebody()}), 98},
      {"blind spot right", DATA_CHANNEL_BSD_RIGHT_REAR, Seen(EVENT_BSD_WARN, {Somebody()}), 99},
  };
  const Pattern patterns[] = {
      {"one sample of 0", 50, {{200, 0}}}, {"0 for 0.4 s", 50, {{400, 0}}},
      {"20 for 0.4 s", 50, {{400, 20}}},   {"0 for 1 s", 60, {{1000, 0}}},
      {"15 for 0.6 s", 42, {{600, 15}}},   {"a spike to 90", 45, {{200, 90}}},
      {"255 for 0.4 s", 70, {{400, 255}}},
  };
  for (const Warning& warning : warnings) {
    for (const Pattern& pattern : patterns) {
      const std::optional<uint32_t> sound =
          AlarmDelayMs(warning, {"none", pattern.driving_kmh, {}});
      ASSERT_TRUE(sound.has_value()) << warning.name << " at " << int{pattern.driving_kmh};
      EXPECT_EQ(InWords(AlarmDelayMs(warning, pattern)), InWords(sound))
          << warning.name << " after " << pattern.name;
    }
  }
}

// A single "no value" and then no report at all: the speed before it holds for a second after the
// last report with a value, then the vehicle is of unknown speed, whether or not the host reports
// again. A warning's cause seen within the second is warned of, as with the sound twin, whose
// silence keeps its speed; one seen only after it is not, while the speed is unknown.
TEST_F(SpeedDropout, ANoValueFollowedBySilenceHoldsTheSpeedForASecond) {
  const Warning warnings[] = {
      {"collision", DATA_CHANNEL_ADAS, Seen(EVENT_FCW, {Object(3, 2, 560, 300, 720, 420)}), 44},
      {"lane departure", DATA_CHANNEL_ADAS, Seen(EVENT_LDW_LEFT, {}), 45},
  };
  const uint32_t hold_ms = zq::vehicle::SpeedModel::kNoSpeedHoldMs;
  for (const Warning& warning : warnings) {
    for (const uint32_t seen_after_ms : {hold_ms - 400, hold_ms + 200}) {
      for (const bool faulted : {false, true}) {
        Advance(4'000'000);  // Every interval of the last drive is over.
        Report(50, 2000, warning.channel);
        // The last report with a value came a report period ago.
        uint32_t since_value_ms = kReportMs;
        if (faulted) ReportSpeed(255);
        TakeAlarms();
        bool warned = false;
        for (; since_value_ms < seen_after_ms + 400; since_value_ms += kFrameMs) {
          if (since_value_ms % kReportMs == 0) Cycle();
          const bool seen = since_value_ms >= seen_after_ms;
          Show(warning.channel, seen ? warning.result : ResultOf(0, {Somebody()}), kFrameMs);
          for (const Alarm& alarm : TakeAlarms()) warned = warned || alarm.id == warning.alarm;
        }
        EXPECT_EQ(warned, !faulted || seen_after_ms < hold_ms)
            << warning.name << " seen " << seen_after_ms << " ms after the last value, "
            << (faulted ? "after a no value" : "sound");
        ReportSpeed(50);  // The drive goes on with a sound signal.
      }
    }
  }
}

// A car that is ahead while the vehicle is too slow for the collision warning is warned of once
// the vehicle is fast enough: the window's refusal at the car's first frame leaves its run open.
TEST_F(SpeedDropout, ACollisionRefusedAsTooSlowAtItsOnsetComesOnceFastEnough) {
  constexpr int kCollisionAlarm = 44;
  constexpr uint8_t kLeastKmh = 30;
  EditWarn([](auto& warn) { warn.u8FcwUpSpeed = kLeastKmh; });
  adas_ = Start<th_adas>(DATA_CHANNEL_ADAS);
  Advance(4'000'000);
  for (int i = 0; i < 10; ++i) {
    ReportSpeed(20);
    Cycle();
    Show(DATA_CHANNEL_ADAS, ResultOf(0), kReportMs);
  }
  TakeAlarms();
  // From 20 km/h, 4 km/h faster every report: 32 km/h, the first in the window, at 600 ms.
  const Result car = Seen(EVENT_FCW, {Object(3, 2, 560, 300, 720, 420)});
  std::optional<uint32_t> came_ms;
  for (uint32_t t_ms = 0; t_ms < 2000 && !came_ms; t_ms += kFrameMs) {
    if (t_ms % kReportMs == 0) {
      ReportSpeed(static_cast<uint8_t>(std::min<uint32_t>(20 + 4 * (t_ms / kReportMs), 40)));
      Cycle();
    }
    Show(DATA_CHANNEL_ADAS, car, kFrameMs);
    for (const Alarm& alarm : TakeAlarms()) {
      if (alarm.id == kCollisionAlarm) came_ms = t_ms;
    }
  }
  ASSERT_TRUE(came_ms.has_value()) << "never";
  EXPECT_GE(*came_ms, 600u);
  EXPECT_LE(*came_ms, 600u + kReportMs);
}

}  // namespace
}  // namespace test
