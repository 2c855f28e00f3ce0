/*
 * Checks how results of the driver and cabin cameras become alarms. Most tests start an object
 * under a standard, show results at 40 ms steps and compare the alarms with an exact list, so that
 * an alarm too many fails as well as a missing one. Durations lie just on either side of a limit,
 * and pauses between steps let quiet intervals lapse or keep them running. Where the outcome
 * depends on what the process remembers of the driver, the test runs in a process of its own.
 */
#include <algorithm>
#include <cstdlib>
#include <string>

#include "adas_svc/algo/driver/detect_rest_monitor.h"
#include "adas_svc/algo/driver/held_object.h"
#include "adas_svc/algo/driver/th_dms.h"
#include "adas_svc/algo/driver/th_wrongdoing.h"
#include "adas_svc/algo/face/th_faceid.h"
#include "adas_svc/algo/shared_flags.h"
#include "adas_svc/base/common_data.h"
#include "platform/clock.h"
#include "tests/algo/algo_fixture.h"
#include "tests/support/fresh_device.h"
#include "tests/support/own_process.h"

namespace test {
namespace {

class Driver : public AlgoTest {
 protected:
  Driver() {
    SetSpeed(60);
    // The base constructor has just emptied the layer, so the thresholds are set anew for each
    // test. The scores of 0.5 shown further down lie exactly on them.
    for (int event = 0; event < EVENT_TYPE_COUNT; ++event) {
      layer.event_params.fAbnormalWarnScoreThreshold[event] = 0.5f;
    }
  }

  void StartDms(uint32_t standard = 0, uint8_t properties = 0) {
    // Written even when 0, so a second start within a test does not inherit the properties of the
    // first.
    EditInit([=](auto& init) { init.Dms.uPro = properties; });
    // The assignment destroys the previous object before the new one is initialised. The standard
    // is set in between, so that Init already finds it.
    dms_ = Make<th_dms>(DATA_CHANNEL_DSM);
    dms_->SetStandardType(standard);
    dms_->Init(nullptr);
  }

  // Static, so that an exit handler, which can capture nothing, can call it too.
  static void Show(const Result& result, uint32_t duration_ms = 40) {
    AlgoTest::Show(DATA_CHANNEL_DSM, result, duration_ms);
  }

  static void CloseEyes(uint32_t closed_ms, uint32_t then_open_ms) {
    Result closed = DriverResult();
    closed.fEyeRatio = 0.1f;
    Show(closed, closed_ms);
    // The open eyes end the closure; a rule that judges by length needs at least one such frame.
    Show(DriverResult(), then_open_ms);
  }

  std::unique_ptr<th_dms> dms_;
};

TEST_F(Driver, OnlyTheGravestEventOfAResultIsJudged) {
  StartDms();
  Show(DriverResult(EVENT_CAMERA_SHIELD | EVENT_EYE_CLOSING), 80);
  Show(DriverResult(EVENT_EYES_MASKED | EVENT_CALL));  // Outranks although it is switched off.
  Show(DriverResult(EVENT_HEAD_UP | EVENT_SMOKE));
  // Closing eyes (7), the call (8) and the smoke (9) are missing: an outranked event is dropped,
  // not judged later.
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{13}, Alarm{10, 8}));
}

TEST_F(Driver, DistractionsShareOneIntervalOrOnePerPair) {
  for (const uint8_t separate_pairs : {0, 1}) {
    StartDms(0, separate_pairs);
    for (const uint32_t event :
         {EVENT_SWINGING_LEFT, EVENT_SWINGING_RIGHT, EVENT_HEAD_DOWN, EVENT_HEAD_UP}) {
      Show(DriverResult(event));
    }
    // Left and right form one pair, down and up the other. The first event of a pair starts its
    // interval, so with separate pairs the second alarm is that of the lowered head (16), and the
    // raised head (8) is held back.
    std::vector<Alarm> expected = {{10, 2}};
    if (separate_pairs) expected.push_back({10, 16});
    EXPECT_EQ(TakeAlarms(), expected);
  }
}

TEST_F(Driver, APhoneMustBeWithinReachOfTheFaceAndLargeEnough) {
  using Verdict = HeldObjectVerdict;
  // For this face a gap of 10 pixels to the phone passes and one of 11 does not, on either side.
  // The size limit falls between 21 and 22 pixels of width at a height of 28.
  const _ObjectInfo face = Object(0, 1, 600, 300, 660, 380);  // Its diagonal is 100.
  const std::pair<_ObjectInfo, Verdict> cases[] = {
      {Object(1, 3, 540, 320, 590, 370), Verdict::kPlausible},
      {Object(1, 3, 539, 320, 589, 370), Verdict::kLeftPassenger},
      {Object(1, 3, 670, 320, 720, 370), Verdict::kPlausible},
      {Object(1, 3, 671, 320, 721, 370), Verdict::kRightPassenger},
      {Object(1, 3, 600, 239, 650, 289), Verdict::kRearPassenger},
      {Object(1, 3, 600, 300, 621, 328), Verdict::kSmallPhone},
      {Object(1, 3, 600, 300, 622, 328), Verdict::kPlausible},
      {Object(1, 2, 600, 300, 650, 350), Verdict::kNotSeen},
  };
  for (const auto& c : cases) {
    // The phone comes first in the list, so the face has to be found by its class, not by its
    // place.
    EXPECT_EQ(CheckPhnoeAlarmValid(ResultOf(0, {c.first, face}), kPhoneClass), c.second)
        << "case " << &c - cases;
  }

  StartDms();
  // This phone is 11 pixels to the left of the face, one too many.
  Show(ResultOf(EVENT_CALL, {face, cases[1].first}), 2000);
  EXPECT_THAT(TakeAlarms(), IsEmpty());
  Show(DriverResult(EVENT_CALL));
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{8})) << "the passenger's call uses up nothing";
}

TEST_F(Driver, OnlyAWideLastingAndMeasurableOpeningOfTheMouthIsAYawn) {
  // The deflection is limited by its size, whatever its sign: 50 degrees pass, -51 do not.
  const struct {
    const char* what;
    float ratio;
    uint32_t open_ms;
    float deflection_deg;
    uint32_t event;
    bool alarms;
  } cases[] = {
      {"a yawn", 0.7f, 1700, 50, EVENT_YAWN, true},
      {"too brief", 0.7f, 1500, 0, EVENT_YAWN, false},
      {"too long", 0.7f, 6100, 0, EVENT_YAWN, false},
      {"too narrow", 0.6f, 3000, 0, EVENT_YAWN, false},
      {"head turned", 0.9f, 3000, -51, EVENT_YAWN, false},
      {"no event of the layer", 0.9f, 3000, 0, 0, false},
  };
  for (const auto& c : cases) {
    StartDms();
    Result open = DriverResult();
    open.fMouthRatio = c.ratio;
    open.fHeadDeflection = c.deflection_deg;
    Show(open, c.open_ms);
    // The layer's event arrives once the mouth has shut, which is early enough: the opening itself
    // was shown without one.
    Show(DriverResult(c.event), 1000);
    EXPECT_THAT(TakeAlarms(), SizeIs(c.alarms)) << c.what;
  }
}

TEST_F(Driver, EyesClosingJustAfterAYawnAreThatYawn) {
  StartDms();
  Yawn();  // Ends 200 ms after its alarm.
  // These frames come 200 to 1160 ms after the yawn's alarm and are ignored; the next, at 1200 ms,
  // is a closure in its own right.
  Show(DriverResult(EVENT_EYE_CLOSING), 1000);
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{7, 2}));
  Show(DriverResult(EVENT_EYE_CLOSING));
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{7}));
}

TEST_F(Driver, Standard3JudgesAClosureByItsLength) {
  StartDms(3);
  // Below about 3 s nothing happens, then comes the pre-alarm (flag 128), then the full alarm
  // (flag 0). A closure of 31 s is too long to count.
  const std::pair<uint32_t, std::vector<Alarm>> closures[] = {
      {2900, {}}, {4200, {{7, 0, 128}}}, {6000, {{7, 0, 0}}}, {31'000, {}}};
  for (const auto& [duration_ms, alarms] : closures) {
    // Lets the interval of the previous closure lapse, so that each length is judged by itself.
    Advance(60'000);
    CloseEyes(duration_ms, 40);
    EXPECT_EQ(TakeAlarms(), alarms) << duration_ms;
  }
  // Under this standard the layer's own event raises nothing, so the yawn's pre-alarm stands
  // alone.
  Show(DriverResult(EVENT_EYE_CLOSING));
  Yawn();
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{7, 2, 128}));
}

TEST_F(Driver, Standards1And2CountYawnsOverFiveMinutes) {
  for (const auto& [standard, needed] : {std::pair{1u, 3}, {2u, 4}}) {
    StartDms(standard);
    // No event is reported: these standards go by the mouth ratio.
    Yawn(0);
    Advance(300'000);  // That one no longer counts.
    for (int yawn = 1; yawn <= needed; ++yawn) {
      Yawn(0);
      EXPECT_EQ(TakeAlarms(), (yawn == needed ? std::vector{Alarm{7, 2}} : std::vector<Alarm>{}))
          << "yawn " << yawn << " under standard " << standard;
      // Four yawns 30 s apart span less than two minutes, well within the five that count.
      Advance(30'000);
    }
  }
}

TEST_F(Driver, Standard2WarnsOfTenLongBlinksOnlyAfterARoadEvent) {
  StartDms(2);
  const auto blink = [&](int times, uint32_t closed_ms) {
    for (int i = 0; i < times; ++i) CloseEyes(closed_ms, 400);
    return TakeAlarms();
  };
  // The fixture set the tick of the last road event to 0, a day ago on the held clock, so ten long
  // blinks stay silent.
  EXPECT_THAT(blink(10, 900), IsEmpty());
  g_nAdasAlarmHappenTick = zq::osal::get_tickcount64();
  EXPECT_THAT(blink(1, 900), ElementsAre(Alarm{7, 4})) << "the withheld alarm used up nothing";

  Advance(60'000);
  g_nAdasAlarmHappenTick = zq::osal::get_tickcount64();
  // Blinks of 700 ms are too short to count. If they did, the nine that follow would already raise
  // the alarm.
  EXPECT_THAT(blink(10, 700), IsEmpty());
  EXPECT_THAT(blink(9, 900), IsEmpty());
  EXPECT_THAT(blink(1, 900), ElementsAre(Alarm{7, 4}));
  EXPECT_THAT(blink(10, 900), IsEmpty()) << "the quiet time";
}

TEST_F(Driver, TheBlinkRuleNeedsFourClosedPeriodsOfTen) {
  constexpr uint32_t kPeriodMs = 920;  // The first frame after 900 ms.
  StartDms(2, 0x02);
  // The twelve open periods push these three closed ones out of the window of ten, so they do not
  // add to the next three.
  CloseEyes(3 * kPeriodMs, 12 * kPeriodMs);
  CloseEyes(3 * kPeriodMs, 2 * kPeriodMs);
  EXPECT_THAT(TakeAlarms(), IsEmpty());
  // The window now holds the three closed periods, two open ones and this closed one, which makes
  // four. No road event is needed with this property set.
  CloseEyes(kPeriodMs, kPeriodMs);
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{7, 4}));
}

TEST_F(Driver, Standard2AnnouncesEventsWhoseScoreStaysUp) {
  EditExt([](auto& ext) { ext.u8DebaEnable = 1; });
  EditExt2([](auto& ext2) { ext2.Noalign.u8Enable = 1; });
  const struct {
    int score;
    int alarm;
    uint32_t hold_ms;
  } cases[] = {{1, 9, 3000},  {2, 8, 5000},   {5, 13, 5000}, {6, 26, 2000},
               {8, 27, 5000}, {11, 10, 3000}, {14, 10, 3000}};
  for (const auto& c : cases) {
    StartDms(2);
    Result result = DriverResult();
    // The event stays 0, so the score alone has to raise the pre-alarm.
    result.fDsmScore[c.score] = 0.5f;
    Show(result, c.hold_ms);
    EXPECT_THAT(TakeAlarms(), IsEmpty()) << c.score;
    // One more second brings exactly one, with flag 128, so it neither comes before the hold is
    // over nor repeats at once.
    Show(result, 1000);
    EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{c.alarm, 0, 128})) << c.score;
  }
}

// The shortest detection times that the host's records take (0.5 s, or 0 where nothing holds it)
// still leave a second between two pre-alarms: at 0 s one would sound with every frame.
TEST_F(Driver, PreAlarmsOfTheShortestDetectionTimesRepeatOncePerSecond) {
  EditWarn([](auto& warn) {
    warn.u8DcaDetTime = warn.u8DsaDetTime = warn.u8DdwDetTime = 1;
    warn.u8DcwDetTime = 0;
  });
  EditExt([](auto& ext) {
    ext.u8DebaEnable = 1;
    ext.u8DebaDetTime = 0;
  });
  EditExt2([](auto& ext2) {
    ext2.Noalign.u8Enable = 1;
    ext2.Noalign.u8DetTime = 0;
  });
  const struct {
    int score;
    uint32_t hold_ms;
  } cases[] = {{1, 3000}, {2, 5000}, {5, 5000}, {6, 2000}, {8, 5000}, {11, 3000}};
  for (const auto& c : cases) {
    StartDms(2);
    Result result = DriverResult();
    result.fDsmScore[c.score] = 0.5f;
    // The holds are those of the test above. The 2 s after them have room for two pre-alarms a
    // second apart, whereas one per frame would make about fifty.
    Show(result, c.hold_ms + 2000);
    EXPECT_THAT(TakeAlarms(), SizeIs(2)) << c.score;
  }
}

TEST_F(Driver, ThePhonePreAlarmOfADetectionTimeOf0RepeatsOncePerSecond) {
  EditExt([](auto& ext) {
    ext.u8PhoneEnable = 1;
    ext.u8PhoneDetTime = 0;
  });
  const auto cabin = Start<th_wrongdoing>(DATA_CHANNEL_BELT);
  cabin->SetStandardType(2);
  Result result = ResultOf(EVENT_PHONE, {Object(0, 0, 300, 400, 600, 700)});
  result.fBeltScore[2] = 0.51f;
  // The score has to stay up for 5 s, which leaves 2 s for two pre-alarms.
  AlgoTest::Show(DATA_CHANNEL_BELT, result, 7000);
  const std::vector<Alarm> alarms = TakeAlarms();
  EXPECT_EQ(std::count(alarms.begin(), alarms.end(), Alarm{28, 0, 128}), 2);
}

// What the host was last told of the driver holds for the process, so this begins with a fresh one.
TEST_F(Driver, LossAndReturnAreEachToldOnce) {
  RunInOwnProcess([&] {
    StartDms();
    Show(DriverResult(), 3000);
    Show(ResultOf(0), 80);  // A flicker.
    Show(DriverResult(), 3000);
    // TakeAlarms would leave out id 14, the very alarm in question. The flicker of 80 ms adds
    // neither a loss nor a return.
    EXPECT_THAT(TakeAllAlarms(), ElementsAre(Alarm{14, 0, 1}));
    Show(ResultOf(0), 3000);
    Show(DriverResult(), 3000);
    EXPECT_THAT(TakeAllAlarms(), ElementsAre(Alarm{14, 0, 2}, Alarm{14, 0, 1}));
  });
}

TEST(DetectRest, AWindowIsSetByItsShareOrByARunThatHasEnded) {
  // Three samples of ten are too few and four are enough. Three in a row also do, provided that a
  // clear sample follows them: 0111000000 counts, 0000000111 does not.
  const std::pair<std::string, bool> windows[] = {
      {"1001001000", false}, {"1001001001", true},
      {"0111000000", true},  {"0000000111", false},
      {"", false},           {std::string(60, '0') + std::string(60, '1'), false}};
  MonitorAlgoDetectRest monitor;
  for (const auto& [samples, verdict] : windows) {
    for (const char sample : samples) monitor.AddSample(1, sample == '1');
    // One monitor serves the windows in turn, so taking a verdict must empty it; otherwise the
    // ended run of the third window would still set the fourth.
    EXPECT_EQ(monitor.TakeVerdict(1), verdict) << samples;
  }
}

// The worker delivers results until the service's exit handler, registered at start, stops it.
TEST_F(Driver, ResultsAreStillJudgedWhileTheProcessExits) {
  const auto drive_and_exit = [this] {
    // The exit handler captures nothing, so it reaches the host through a static. std::exit does
    // not destroy the fixture, so the pointer stays valid.
    static FakeHostLink* const host = host_.get();
    StartDms();
    // Handlers run in reverse order of registration. A static first built while the results below
    // are shown is thus destroyed before this handler delivers again, and judging must not depend
    // on it.
    std::atexit([] {
      Show(ResultOf(0), 3000);
      // One alarm for the driver's arrival before the exit, one for the loss shown here.
      const bool came_and_went = host->Take().alarms.size() == 2;
      // std::_Exit runs no destructors or further handlers, so the scratch devices are removed by
      // hand.
      test::RemoveScratchDevices();
      std::_Exit(came_and_went ? 0 : 1);
    });
    Show(DriverResult(), 3000);
    std::exit(2);  // NOLINT(concurrency-mt-unsafe): the worker is stopped by the exit handler.
  };
  // Among other tests, a fresh run of the program, for an exit handler of its own and no other
  // test's state. Run alone, as ctest runs it, a fork of this process will do; under an emulator
  // the program could not start itself anew.
  const bool alone = testing::UnitTest::GetInstance()->test_to_run_count() == 1;
  const std::string style = GTEST_FLAG_GET(death_test_style);
  if (!alone) GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(drive_and_exit(), testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(Driver, TurnsToTheOtherCameraAfterTenSecondsWithoutAnybody) {
  // The switches and the host's camera choice outlive the test: later tests have no rear camera.
  const _AlgoSwitchParms fitted = *LockedParams()->GetAlgoSwitch();
  _AlgoSwitchParms switches{};
  switches.uVersion = 21;
  switches.DmsR = 1;
  LockedParams()->SetAlgoSwitch(&switches);
  StartDms();
  const Frame frame(0, 16, 8);
  // Offers a frame after the wait, because the object reconsiders its camera when a frame comes,
  // not when the clock moves.
  const auto is_front_after = [&](uint32_t ms) {
    Advance(ms);
    frame.OfferTo(*dms_);
    return DMS_CHANNEL_FRONT == 1;
  };
  EXPECT_TRUE(is_front_after(0));
  EXPECT_TRUE(is_front_after(9000));
  // A result with a driver starts the ten seconds afresh, so the 9 s already gone do not count
  // towards the turn.
  layer.Deliver(DATA_CHANNEL_DSM, DriverResult(EVENT_SMOKE));
  EXPECT_TRUE(is_front_after(9999));
  EXPECT_FALSE(is_front_after(1));
  layer.Deliver(DATA_CHANNEL_DSM, DriverResult(EVENT_SWINGING_LEFT));
  // With a second camera fitted, the attribute also tells which one saw the event: 0x20 for the
  // front, 0x40 for the other. 0x42 is thus a left turn (2) seen by the other camera.
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{9, 0x20}, Alarm{10, 0x42}));

  // The host's choice of the front camera overrides the search, even after 20 s without a driver.
  g_nPlatSetDsmFrameChnl = 1;
  EXPECT_TRUE(is_front_after(1));
  EXPECT_TRUE(is_front_after(20'000));
  g_nPlatSetDsmFrameChnl = 0;
  LockedParams()->SetAlgoSwitch(&fitted);
}

TEST_F(Driver, LandmarksGoToTheOverlayAndAreWipedOnce) {
  StartDms();
  dms_->SetWaterMask(1);
  Result face = DriverResult();
  face.nFaceLandMarkNum = 68;
  face.stFaceLandMarks[67] = {611, 422};
  Show(face);
  Show(ResultOf(0), 10 * 40);
  const auto sent = host_->Take().face_points;
  // 68 points make 136 numbers, x before y, so point 67 lies at 134 and 135. The ten results
  // without a face send a single empty list.
  ASSERT_THAT(sent, ElementsAre(SizeIs(136), IsEmpty()));
  EXPECT_EQ(sent[0][134], 611);
  EXPECT_EQ(sent[0][135], 422);
}

TEST_F(Driver, CalibratesWhileTheDriverLooksAheadAndReportsAFailure) {
  StartDms();
  const auto faceid = Start<th_faceid>(DATA_CHANNEL_DSM);
  dms_->SetFaceid(faceid.get());
  dms_->SetAutoCalibStatus(true);
  // The face must have passed through the face object's cycle before the status is read, for the
  // driver object takes the yaw from there.
  const auto is_the_moment = [&](float yaw_deg, uint8_t speed_kmh) {
    _FACE_FEATURE_INFO face{};
    face.yaw = yaw_deg;
    layer.Deliver(face);
    faceid->OnEnvent();
    SetSpeed(speed_kmh);
    return dms_->GetAutoCalibStatus();
  };
  EXPECT_FALSE(is_the_moment(0.0f, 50));
  EXPECT_FALSE(is_the_moment(10.0f, 50));
  // Both limits are exclusive: the yaw must be less than 10 degrees to either side and the speed
  // above 10 km/h.
  EXPECT_FALSE(is_the_moment(9.9f, 10));
  EXPECT_TRUE(is_the_moment(-9.9f, 11));

  EXPECT_EQ(dms_->DmsCalibration().value().fPitch, -2.0f);
  layer.calibration_result = -1;
  EXPECT_FALSE(dms_->DmsCalibration());
}

TEST_F(Driver, TheEyesMaskedIntervalIsWholeOnceTheHostHasChangedIt) {
  EditExt([](auto& ext) { ext.u8DebaEnable = 1; });
  StartDms();
  dms_->OnExtParamChange();
  // Counted from the first alarm, the second try comes at 59.04 s and the third at 60.08 s. The
  // try held back in between does not restart the minute.
  for (const uint32_t pause_ms : {0, 59'000, 1000}) {
    Advance(pause_ms);
    Show(DriverResult(EVENT_EYES_MASKED));
    EXPECT_THAT(TakeAlarms(), SizeIs(pause_ms == 59'000 ? 0 : 1)) << pause_ms;
  }
}

TEST_F(Driver, TheCabinCameraAnnouncesAPhoneAndIgnoresOneLeftOfTheWheel) {
  EditExt([](auto& ext) { ext.u8PhoneEnable = 1; });
  const auto cabin = Start<th_wrongdoing>(DATA_CHANNEL_BELT);
  cabin->SetStandardType(2);
  // The phone ends at x = 150, wholly left of the other box, which begins at 300. Moved to 320 it
  // lies inside and is warned of.
  Result result =
      ResultOf(EVENT_PHONE, {Object(0, 0, 300, 400, 600, 700), Object(1, 3, 100, 400, 150, 480)});
  result.fBeltScore[2] = 0.51f;
  // 126 frames, the last of them 5 s after the first, just enough for the pre-alarm.
  AlgoTest::Show(DATA_CHANNEL_BELT, result, 5040);
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{28, 0, 128}));

  result.objInfo[1] = Object(1, 3, 320, 400, 370, 480);
  AlgoTest::Show(DATA_CHANNEL_BELT, result);
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{28})) << "the passenger's phone used up nothing";
}

// The cabin camera judges a result by the speed its frame was fed with, as the forward camera does:
// a phone seen in a frame fed at 50 km/h is warned of though the speed reads 0 when the result
// comes. (Frames below the cabin's feeding speed are not fed at all, so the other way round is the
// speed now.)
TEST_F(Driver, TheCabinCameraJudgesAResultByTheSpeedItsFrameWasFedWith) {
  EditExt([](auto& ext) { ext.u8PhoneEnable = 1; });
  struct Case {
    uint8_t fed_kmh;
    uint8_t now_kmh;
    bool warns;
  };
  for (const Case& test_case : {Case{50, 0, true}, Case{50, 50, true}}) {
    SCOPED_TRACE(test_case.fed_kmh);
    // Keeps the interval of the previous case from silencing this one.
    Advance(1'000'000);
    const auto cabin = Start<th_wrongdoing>(DATA_CHANNEL_BELT);
    cabin->SetStandardType(2);
    Frame frame;
    // The result below carries the same number and stamp, which ties it to this frame and so to
    // the speed at feeding.
    frame.descriptor.count = 11;
    frame.descriptor.timestamp = 0x4321;
    SetSpeed(test_case.fed_kmh);
    frame.OfferTo(*cabin);
    SetSpeed(test_case.now_kmh);
    Result result =
        ResultOf(EVENT_PHONE, {Object(0, 0, 300, 400, 600, 700), Object(1, 3, 100, 400, 150, 480)});
    result.fBeltScore[2] = 0.51f;
    result.nFrameId = 11;
    result.nTimeStamp = 0x4321;
    AlgoTest::Show(DATA_CHANNEL_BELT, result, 5040);
    EXPECT_THAT(TakeAlarms(), SizeIs(test_case.warns ? 1 : 0));
  }
}

}  // namespace
}  // namespace test
