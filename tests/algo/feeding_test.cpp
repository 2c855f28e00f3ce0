// The way of a frame into the layer: pacing, pausing and each object's gates.

#include <thread>

#include "adas_svc/algo/blind_spot/th_bsd.h"
#include "adas_svc/algo/body/th_cargo.h"
#include "adas_svc/algo/body/th_overboard.h"
#include "adas_svc/algo/body/th_water_detect.h"
#include "adas_svc/algo/driver/th_dms.h"
#include "adas_svc/algo/driver/th_wrongdoing.h"
#include "adas_svc/algo/face/th_faceid.h"
#include "adas_svc/algo/forward/th_adas.h"
#include "platform/clock.h"
#include "platform/clock_control.h"
#include "platform/files.h"
#include "tests/algo/algo_fixture.h"
#include "tests/support/own_process.h"

namespace test {
namespace {

using zq::osal::get_tick_us64;

// Holds one small frame and a forward object that is started before each test body runs, so
// settings changed in a body come after that start.
class Feeding : public AlgoTest {
 protected:
  // An offer returns 0 even when a gate keeps the frame from the layer, so the return value cannot
  // tell; a new entry in the channel's recorded speeds can. The look-up with [] leaves an empty
  // entry behind for a channel that was never fed. A paused object answers -1 and fails the inner
  // check, so this is for running objects.
  bool IsFed(th_zq_algo& object) {
    const size_t before = layer.fed_speeds[object.GetDataChannel()].size();
    EXPECT_EQ(frame_.OfferTo(object), 0);
    return layer.fed_speeds[object.GetDataChannel()].size() > before;
  }

  Frame frame_{90, 16, 8};
  std::unique_ptr<th_adas> adas_ = Start<th_adas>(DATA_CHANNEL_ADAS);
};

TEST_F(Feeding, AFreshFrameIsHeldUntil40MsAndAPauseMeanwhileStays) {
  // The frame is 10 ms old, so 30 ms are left to wait: after 29 the thread still sleeps, and 1
  // more wakes it. Waiting for the sleeper first matters, as an earlier Advance would age the
  // frame before its wait was worked out.
  const uint64_t stamp_us = get_tick_us64() - 10'000;
  std::thread host([&] { adas_->OnYuvFrame(stamp_us, &frame_.descriptor, 192); });
  EXPECT_TRUE(zq::platform::WaitForSleepers(1, 60'000));
  Advance(29);
  EXPECT_TRUE(zq::platform::WaitForSleepers(1, 60'000));
  adas_->Pause();
  Advance(1);
  host.join();

  EXPECT_EQ(frame_.OfferTo(*adas_), -1);
  adas_->Resume();
  SetSpeed(55);
  EXPECT_EQ(frame_.OfferTo(*adas_), 0);
  // The 40 belongs to the held frame: the pause came too late to stop it, but its waking did not
  // undo the pause either. The frame refused in between left no entry.
  EXPECT_THAT(layer.fed_speeds[DATA_CHANNEL_ADAS], ElementsAre(40.0f, 55.0f));
}

// The clock is held, so a sleep would never end.
TEST_F(Feeding, LateFutureAndMissingFramesAreNotHeld) {
  // 40 ms is just old enough, 0 stands for the present and -5 ms lies in the future. Subtracting a
  // negative age wraps in unsigned arithmetic and comes out as 5,000 us later.
  for (const int64_t age_us : {40'000, 0, -5'000}) {
    EXPECT_EQ(adas_->OnYuvFrame(get_tick_us64() - age_us, &frame_.descriptor, 192), 0);
  }
  // At 1 ms old these two would have been held if the missing data were not noticed before the
  // wait. Neither enters the counts below.
  EXPECT_EQ(adas_->OnYuvFrame(get_tick_us64() - 1000, nullptr, 192), -2);
  EXPECT_EQ(adas_->OnYuvFrame(get_tick_us64() - 1000, &frame_.descriptor, 0), -2);
  EXPECT_EQ(adas_->frame_count(), 3u);
  EXPECT_EQ(adas_->fed_total(), 3u);
}

TEST_F(Feeding, TwoFramesAreDumpedWhateverTheirNumberUnlessTheyAreUnmapped) {
  const std::string dump = "/var/run/pic/NV12_channel_check_0_";
  frame_.OfferTo(*adas_, 1197);
  // The largest count shows that the file name is written as an unsigned 64-bit number; a signed
  // one would read -1.
  frame_.descriptor.count = UINT64_MAX;
  frame_.OfferTo(*adas_);
  frame_.descriptor.count = 7;
  frame_.descriptor.vir_addr = nullptr;
  frame_.OfferTo(*adas_);

  EXPECT_EQ(zq::platform::ReadFile(dump + "18446744073709551615.raw"), frame_.pixels);
  EXPECT_FALSE(zq::platform::FileExists(dump + "0.raw"));
  EXPECT_FALSE(zq::platform::FileExists(dump + "7.raw"));
}

// A window once given stays for the life of the process, so these two give theirs in their own.
TEST_F(Feeding, TheFeedSwitchFollowsTheSpeedAfterThreeSeconds) {
  RunInOwnProcess([&] {
    zq_Algo_Feed_Switch& feed = *zq_Algo_Feed_Switch::GetInstance();
    // Both limits belong to the window: below, 20 and 80 count as inside, 19 and 81 as outside.
    feed.AddDetectAlgo(kFeedAdas, 20, 80);
    const struct {
      uint32_t after_ms;
      uint32_t speed_kmh;
      bool fed;
    } steps[] = {
        {0, 20, false},   {2999, 19, false},                 // Too brief a visit.
        {1, 80, false},   {2999, 80, false}, {1, 80, true},  // Confirmed.
        {1, 81, true},    {2999, 50, true},                  // Too brief an excursion.
        {5000, 81, true}, {2999, 81, true},  {1, 81, false},
    };
    for (const auto& step : steps) {
      // The time passes before the scan, so a stay is measured from the first scan that saw it.
      // The 80 km/h stay starts at its first scan and is confirmed 2999 + 1 = 3000 ms later; the
      // 5000 ms before the second 81 do not count, as the scan before them was inside.
      Advance(step.after_ms);
      feed.ScanState(step.speed_kmh);
      EXPECT_EQ(IsFed(*adas_), step.fed) << "step " << &step - steps;
    }
  });
}

// What the host's record of windows does to the forward function at 50 km/h.
TEST_F(Feeding, ARecordOfWindowsReplacesThoseInForceAtOnce) {
  RunInOwnProcess([&] {
    zq_Algo_Feed_Switch& feed = *zq_Algo_Feed_Switch::GetInstance();
    const auto record = [](bool valid, bool on, uint8_t low, uint8_t high) {
      CVemla_CtrlAlgoFeed r{};
      r.uValid = valid ? ASI_RECORD_VALID : 0;
      r.Adas = {0, static_cast<uint8_t>(on), low, high, {}};
      // The driver camera's window of 200 to 210 never holds the test's speeds, so that function
      // is fed only while no window applies to it.
      r.Dsm = {0, 1, 200, 210, {}};
      return r;
    };
    const auto scan_for = [&](uint32_t ms) {
      // Sixteen scans, 2800 + 400 ms, are needed to see 3 s pass, because the first and the
      // sixteenth lie 15 * 200 = 3000 ms apart.
      for (uint32_t t = 0; t < ms; t += 200) {
        Advance(200);
        feed.ScanState(50);
      }
    };
    const auto dms = Start<th_dms>(DATA_CHANNEL_DSM);
    // A function without a window is fed, so a first window that holds the speed keeps it fed,
    // and one that does not stops it once the speed has stayed outside for 3 s.
    feed.ReplaceWindows(record(true, true, 0, 255));
    EXPECT_TRUE(IsFed(*adas_));
    scan_for(4000);
    EXPECT_TRUE(IsFed(*adas_));
    EXPECT_FALSE(IsFed(*dms));
    // Passing through no window makes the next one a first window again, so it starts with the
    // function fed.
    feed.ReplaceWindows(record(true, false, 0, 0));  // Switched off: no window.
    feed.ReplaceWindows(record(true, true, 0, 0));
    scan_for(2800);
    EXPECT_TRUE(IsFed(*adas_));
    scan_for(400);
    EXPECT_FALSE(IsFed(*adas_));

    feed.ReplaceWindows(record(true, false, 0, 0));  // Switched off: no window.
    EXPECT_TRUE(IsFed(*adas_));
    EXPECT_FALSE(IsFed(*dms));                       // Its own window stays.
    feed.ReplaceWindows(record(false, true, 0, 0));  // Not valid: no windows at all.
    EXPECT_TRUE(IsFed(*adas_));
    EXPECT_TRUE(IsFed(*dms));

    feed.ReplaceWindows(record(true, true, 0, 0));
    scan_for(4000);
    EXPECT_FALSE(IsFed(*adas_));
    feed.ReplaceWindows(
        record(true, true, 0, 255));  // Widened while unfed: the speed must stay 3 s.
    scan_for(2800);
    EXPECT_FALSE(IsFed(*adas_));
    scan_for(400);
    EXPECT_TRUE(IsFed(*adas_));

    feed.ReplaceWindows(record(true, true, 0, 255));  // The same again, or narrowed while fed,
    EXPECT_TRUE(IsFed(*adas_));                       // keeps the function fed
    feed.ReplaceWindows(record(true, true, 0, 40));
    scan_for(2800);
    EXPECT_TRUE(IsFed(*adas_));  // until the speed has stayed outside for 3 s.
    scan_for(400);
    EXPECT_FALSE(IsFed(*adas_));
  });
}

TEST_F(Feeding, EachObjectObeysItsOwnEntryOfTheFeedSwitch) {
  RunInOwnProcess([&] {
    SetSpeed(30);
    const auto dms = Start<th_dms>(DATA_CHANNEL_DSM);
    const auto cabin = Start<th_wrongdoing>(DATA_CHANNEL_BELT);
    const auto cargo = Start<th_cargo>(DATA_CHANNEL_CARGO);
    const auto bsd = Start<th_bsd>(DATA_CHANNEL_FISHEYE_FRONT, ASI_BSD_FRONT);
    // A blind spot object is fed only once it has a region, which these offers and the cycle bring
    // about. The 30 km/h set above is the highest speed it accepts.
    frame_.OfferTo(*bsd, 100);
    bsd->OnEnvent();

    const std::pair<int, th_zq_algo*> objects[] = {
        {0, adas_.get()}, {1, dms.get()}, {2, bsd.get()}, {3, cabin.get()}, {5, cargo.get()}};
    for (const auto& [type, object] : objects) {
      EXPECT_TRUE(IsFed(*object)) << type;
      // Unlike ReplaceWindows, a window added this way shuts the function out at once, without 3 s
      // of grace. Checking each object just before its own entry is added also shows that the
      // entries of the others do not touch it.
      zq_Algo_Feed_Switch::GetInstance()->AddDetectAlgo(type, 100, 120);
      EXPECT_FALSE(IsFed(*object)) << type;
    }
  });
}

TEST_F(Feeding, ABlindSpotCameraNeedsItsRegionAndALowSpeed) {
  const auto bsd = Start<th_bsd>(DATA_CHANNEL_FISHEYE_FRONT, ASI_BSD_FRONT);
  SetSpeed(20);
  // One offer short: the cycle after 99 brings no region. IsFed then makes the missing offer
  // itself, and the next cycle succeeds.
  frame_.OfferTo(*bsd, 99);
  bsd->OnEnvent();
  EXPECT_FALSE(IsFed(*bsd));
  bsd->OnEnvent();
  // Standing still is refused, and both 1 and 30 km/h still belong to the range.
  for (const auto& [kmh, fed] : {std::pair{0, false}, {1, true}, {30, true}, {31, false}}) {
    SetSpeed(static_cast<uint8_t>(kmh));
    EXPECT_EQ(IsFed(*bsd), fed) << kmh;
  }
}

TEST_F(Feeding, CabinAndLoadAreFedFromTheLowestSpeedThatCanWarn) {
  // Only one threshold of each object is lowered to 12, and that one alone must decide: 11 is
  // refused and 12 is fed.
  EditExt([](auto& ext) { ext.u8HandUpSpeed = ext.u8ObUpSpeed = 12; });
  const auto cabin = Start<th_wrongdoing>(DATA_CHANNEL_BELT);
  const auto load = Start<th_overboard>(DATA_CHANNEL_OVERBOARD);
  for (const uint8_t kmh : {11, 12}) {
    SetSpeed(kmh);
    EXPECT_EQ(IsFed(*cabin), kmh == 12);
    EXPECT_EQ(IsFed(*load), kmh == 12);
  }
}

TEST_F(Feeding, AnObjectThatTheLayerRefusedIsNotInitialised) {
  layer.registration_result = -1;
  EXPECT_FALSE(Start<th_adas>(DATA_CHANNEL_ADAS)->IsInited());
  EXPECT_FALSE(Start<th_dms>(DATA_CHANNEL_DSM)->IsInited());
  EXPECT_FALSE(Start<th_faceid>(DATA_CHANNEL_DSM)->IsInited());
  EXPECT_FALSE(Start<th_wrongdoing>(DATA_CHANNEL_BELT)->IsInited());
  EXPECT_FALSE(Start<th_overboard>(DATA_CHANNEL_OVERBOARD)->IsInited());
  EXPECT_FALSE(Start<th_bsd>(DATA_CHANNEL_BSD_RIGHT_REAR, ASI_BSD_RIGHT_REAR)->IsInited());

  const auto water = Start<th_water_detect>(DATA_CHANNEL_WATER);
  // The fake keeps the callback despite the refusal, so this result does reach the object, which
  // must drop it.
  Show(DATA_CHANNEL_WATER, ResultOf(EVENT_ABNORMAL_INJECTNOWATER));
  EXPECT_THAT(TakeAlarms(), IsEmpty());
}

TEST_F(Feeding, ASimulatedObjectMakesUpResultsAndLeavesTheLayerAlone) {
  const auto dms = Start<th_dms>(DATA_CHANNEL_DSM);
  const auto water = Start<th_water_detect>(DATA_CHANNEL_WATER);
  for (th_zq_algo* object :
       std::initializer_list<th_zq_algo*>{adas_.get(), dms.get(), water.get()}) {
    object->SetSimulated(true);
    object->SetWaterMask(1);
    EXPECT_EQ(frame_.OfferTo(*object, 500), -1);
    EXPECT_GT(object->result_total(), 0u);
  }
  // IsFed must not be used in this test, as its look-up alone would put an entry into the map.
  EXPECT_THAT(layer.fed_speeds, IsEmpty());
}

}  // namespace
}  // namespace test
