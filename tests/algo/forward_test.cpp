/*
 * Checks what the forward object makes of the layer's output: events become alarms subject to
 * speed windows, intervals and hold times, while objects, lane lines and radar records become what
 * the host is sent. Each test starts the object through the fixture, plays the layer by delivering
 * results or lines, and then takes what reached the host. Taking empties the record, so every
 * check covers only what came since the last one. The later tests turn to calibration, where the
 * object's pause state and the stored parameters must survive refusals.
 */
#include <array>
#include <cmath>
#include <optional>
#include <thread>

#include "adas_svc/algo/forward/lane_segments.h"
#include "adas_svc/algo/forward/th_adas.h"
#include "adas_svc/base/common_data.h"
#include "platform/clock_control.h"
#include "platform/log.h"
#include "tests/algo/algo_fixture.h"

namespace test {
namespace {

constexpr uint32_t kInfoIndication = 61;

/// Straight lines of 52 points, 5 px apart going up; `k`'s begins at x = 400 + 500 k and leans in.
_DARW_POINT_INFO StraightLines(int count) {
  // Slot 0 stays empty and line `k` goes to slot k + 1, so at most three lines fit into the four
  // slots. The first line runs from (400, 700) to (604, 445), the second from (900, 700) to (696,
  // 445).
  _DARW_POINT_INFO lines{};
  std::fill_n(lines.nLaneId, 4, -1);
  for (int k = 0; k < count; ++k) {
    const int slot = k + 1;
    lines.nLaneId[slot] = slot;
    lines.nPointCount[slot] = 52;
    for (int i = 0; i < 52; ++i) {
      lines.nPointX[slot][i] = 400 + 500 * k + (k == 0 ? 4 : -4) * i;
      lines.nPointY[slot][i] = 700 - 5 * i;
    }
  }
  return lines;
}

std::vector<int> Head(const int32_t* values, int count) { return {values, values + count}; }

// Packs both distances in steps of 0.2 m, 13 bits ahead and then 11 bits lateral, offset so that
// negative values fit. For 10 m ahead and 0 lateral these are 2550 and 1023, giving the bytes 79,
// 179 and 255. A lateral value above 2047 would spill into the bits of the distance ahead.
Bytes RadarRecord(uint8_t kind, double ahead_m, double lateral_m) {
  // Rounded, as a quotient just below a whole number would otherwise lose a step.
  const auto ahead = std::lround((ahead_m + 500.0) / 0.2);
  const auto lateral = std::lround((lateral_m + 204.6) / 0.2);
  Bytes record(12);
  record[0] = kind;
  record[5] = static_cast<uint8_t>(ahead >> 5);
  record[6] = static_cast<uint8_t>(ahead << 3 | lateral >> 8);
  record[7] = static_cast<uint8_t>(lateral);
  return record;
}

class Forward : public AlgoTest {
 protected:
  // Event 0 stands for frames without a finding; the tests use it to end a run. This also hides
  // the fixture's version, which must be named in full.
  static void Show(uint32_t event, uint32_t duration_ms = 40) {
    AlgoTest::Show(DATA_CHANNEL_ADAS, ResultOf(event), duration_ms);
  }

  std::unique_ptr<th_adas> adas_ = Start<th_adas>(DATA_CHANNEL_ADAS);
};

TEST_F(Forward, AnnouncesItselfToTheHost) {
  Bytes expected = {0, 0, 0, 0, 32, 0, 0, 0, 0x02, 0x0A, 0x06, 0x00, 0x00, 0x0B, 0x06};
  // The 25 bytes after the 15 given must be zero.
  expected.resize(40);
  EXPECT_THAT(TakeIndications(55), ElementsAre(expected));
}

// A run whose onset came too slowly is warned of once the vehicle is fast enough, and once only.
TEST_F(Forward, ARunThatBeginsTooSlowlyIsWarnedOfOnceFastEnough) {
  SetSpeed(29);
  Show(EVENT_FCW, 1000);
  EXPECT_THAT(TakeAlarms(), IsEmpty());
  SetSpeed(50);
  // No empty frame lies between the two shows, so this is still the run that began at 29 km/h.
  Show(EVENT_FCW, 1000);
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{44}));
}

// A result is judged by the speed that its frame was fed with, the speed the layer judged the
// frame by: a moment of 0 after the frame holds no warning back, and a speed reached after it lets
// none through. A frame that the object did not feed is judged by the speed now.
TEST_F(Forward, AResultIsJudgedByTheSpeedItsFrameWasFedWith) {
  struct Case {
    const char* name;
    std::optional<uint8_t> fed_kmh;
    uint8_t now_kmh;
    bool warns;
  };
  const Case cases[] = {
      {"fed at 50, 0 now", 50, 0, true},
      {"fed at 0, 50 now", 0, 50, false},
      {"not fed, 0 now", std::nullopt, 0, false},
      {"not fed, 50 now", std::nullopt, 50, true},
  };
  Frame frame;
  // Beyond 32 bits, as the result carries the low halves only.
  frame.descriptor.count = 0x1'0000'0007;
  frame.descriptor.timestamp = 0x2'0000'1234;
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    Advance(1'000'000);
    // A new object for each case, so that frames remembered from the case before cannot answer for
    // this one.
    const auto adas = Start<th_adas>(DATA_CHANNEL_ADAS);
    if (test_case.fed_kmh) {
      // Frames before and after it at the speed now, the later ones under its count with another
      // stamp and under its stamp with another count: only its own count and stamp answer.
      SetSpeed(test_case.now_kmh);
      Frame earlier = frame;
      for (int i = 1; i <= 3; ++i) {
        --earlier.descriptor.count;
        earlier.OfferTo(*adas);
      }
      SetSpeed(*test_case.fed_kmh);
      frame.OfferTo(*adas);
      SetSpeed(test_case.now_kmh);
      Frame same_count = frame;
      same_count.descriptor.timestamp += 40'000;
      same_count.OfferTo(*adas);
      Frame same_stamp = frame;
      same_stamp.descriptor.count += 1;
      same_stamp.OfferTo(*adas);
    }
    SetSpeed(test_case.now_kmh);
    Result result = ResultOf(EVENT_FCW);
    // The low 32 bits of the count and the stamp. Compared with the full 64-bit values they would
    // match no frame, and the speed now would decide, which turns the first two cases round.
    result.nFrameId = 7;
    result.nTimeStamp = 0x1234;
    layer.Deliver(DATA_CHANNEL_ADAS, result);
    EXPECT_EQ(TakeAlarms().size(), test_case.warns ? 1u : 0u);
  }
}

TEST_F(Forward, ADepartureToOneSideSilencesTheOther) {
  Show(EVENT_LDW_LEFT);
  // The left departure takes 40 ms and this show 14,960, together the 15 s for which the right
  // side stays silent. The next frame is the first one past it.
  Show(EVENT_LDW_RIGHT, 14'960);
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{45, 1}));
  Show(EVENT_LDW_RIGHT);
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{45, 2}));
}

TEST_F(Forward, ACoveredLensMustLastItsHoldTimeUnbroken) {
  EditExt2([](auto& ext2) { ext2.AdCamShi = {1, 2, 60, 200, 0}; });
  adas_->OnExt2ParamChange();
  // Frames 40 ms apart over 2000 ms reach only 1960 ms after the first, just short of the 2 s
  // hold. The empty frame starts the count anew, so the second show falls short too, and one more
  // frame completes it.
  Show(EVENT_CAMERA_SHIELD, 2000);
  Show(0);
  Show(EVENT_CAMERA_SHIELD, 2000);
  EXPECT_THAT(TakeAlarms(), IsEmpty());
  Show(EVENT_CAMERA_SHIELD);
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{51}));
}

TEST_F(Forward, ASecondExtendedChangeGivesTheOnsetWarningsOnlyAnIntervalAndSpeeds) {
  std::vector<std::string> log;
  zq::platform::SetLogSink([&](int, std::string_view, std::string_view text) {
    if (text.find("On Ext2 Change") != std::string_view::npos) log.emplace_back(text);
  });
  EditExt2([](auto& ext2) {
    // Of each group the last three values arrive: 20 s becomes 20000 ms, then follow the highest
    // speed 60 and the lowest 45. The 9 must not turn up in the log line.
    ext2.Pcw = {0, 9, 20, 60, 45};
    ext2.Cross = {0, 9, 30, 60, 45};
    ext2.UrbanFcw = {0, 9, 40, 60, 45};
  });
  adas_->OnExt2ParamChange();
  // The first sink refers to the local `log`, so it has to be replaced before that goes out of
  // scope.
  zq::platform::SetLogSink([](int, std::string_view, std::string_view) {});
  // The pedestrian filter keeps its switch; the crosswalk person's takes the record's.
  ASSERT_THAT(log, SizeIs(1));
  EXPECT_THAT(log[0], testing::HasSubstr("Pcw(2,20000,60,45),CrossWalk(0,30000,60,45)"));

  // Their switches in the record are the layer's: at a speed in the new window all three warn.
  const struct {
    uint32_t event;
    Alarm alarm;
  } cases[] = {{EVENT_PCW, {47}}, {EVENT_CROSSWALK, {47, 1}}, {EVENT_UFCW, {79}}};
  for (const auto& c : cases) {
    SetSpeed(40);
    Show(c.event);
    // Ends the refused run, so that the show at 50 km/h is an onset of its own.
    Show(0);
    EXPECT_THAT(TakeAlarms(), IsEmpty()) << c.event;
    SetSpeed(50);
    Show(c.event);
    Show(0);
    EXPECT_THAT(TakeAlarms(), ElementsAre(c.alarm)) << c.event;
  }
}

TEST_F(Forward, KeepsTheLaneFunctionsSettingsThroughEveryChangeButLeavesThemOff) {
  // Lists the settings in one fixed order, which is not the order of the record's fields; both
  // switches are included because they must stay 0 although the record says 1.
  const auto lane_settings = [](const th_adas& adas) {
    const auto& c = adas.continual_ldw();
    const auto& f = adas.fast_lane();
    return std::vector<uint64_t>{
        c.enable,   c.max_speed_kmh, c.window_s,  c.repeat_s,      c.min_speed_kmh,  f.enable,
        f.entry_ms, f.max_speed_kmh, f.repeat_ms, f.min_speed_kmh, f.confirmation_ms};
  };
  EditExt2([](auto& ext2) {
    ext2.uVersion = 4;
    ext2.ContinualLdw = {1, 7, 120, 100, 40};
    ext2.Occupy = {1, 12, 200, 110, 50};
    ext2.u8OccupyTime2 = 3;
  });
  const std::unique_ptr<th_adas> adas = Start<th_adas>(DATA_CHANNEL_ADAS);
  // The fast-lane entry time counts 10 s and the confirmation time 5 s.
  const std::vector<uint64_t> first = {0, 100, 7, 120, 40, 0, 120'000, 110, 200'000, 50, 15'000};
  EXPECT_EQ(lane_settings(*adas), first);

  EditExt2([](auto& ext2) {
    ext2.ContinualLdw = {1, 9, 60, 90, 20};
    ext2.Occupy = {1, 6, 100, 120, 60};
  });
  adas->OnExt2ParamChange();
  // The confirmation time is unchanged because this edit leaves u8OccupyTime2 at 3.
  const std::vector<uint64_t> second = {0, 90, 9, 60, 20, 0, 60'000, 120, 100'000, 60, 15'000};
  EXPECT_EQ(lane_settings(*adas), second);

  // A record without the lane groups, or an invalid one, leaves them as they were.
  EditExt2([](auto& ext2) {
    ext2.uVersion = 3;
    ext2.ContinualLdw = ext2.Occupy = {1, 1, 1, 1, 1};
  });
  adas->OnExt2ParamChange();
  EXPECT_EQ(lane_settings(*adas), second);
  EditExt2([](auto& ext2) {
    // Back to the version that carries the lane groups, with their values still all 1, so that
    // only the missing validity can hold them back.
    ext2.uVersion = 4;
    ext2.uValid = 0;
  });
  adas->OnExt2ParamChange();
  EXPECT_EQ(lane_settings(*adas), second);
}

TEST_F(Forward, TakesNewWarningSettingsInItsCycle) {
  SetSpeed(20);
  EditWarn([](auto& warn) { warn.u8HwlUpSpeed = 20; });
  gAdasParamChanged = true;
  // The flag only asks for the change; the cycle takes the settings over and clears it. The
  // headway warning then comes at exactly its new lowest speed of 20, where the collision warning
  // is still refused.
  adas_->OnEnvent();
  Show(EVENT_FCW);
  Show(EVENT_HMW);
  EXPECT_THAT(TakeAlarms(), ElementsAre(Alarm{46}));
  EXPECT_FALSE(gAdasParamChanged);
}

TEST_F(Forward, TwelveVehiclesGiveTenBoxesAndTheMainOnesDistance) {
  std::vector<_ObjectInfo> objects = {Object(50, 1, 5, 5, 20, 60)};  // A pedestrian.
  for (int i = 0; i < 12; ++i)
    objects.push_back(Object(i, 2 + i % 5, 100 * i, 300, 101 * i + 40, 350));
  // Index 2 is the vehicle with id 1, because the pedestrian takes index 0. Its 23.9 m must arrive
  // as 23, cut and not rounded.
  objects[2].fDistance = 23.9f;
  Result result = ResultOf(0, objects);
  result.nMainObjectId = 1;
  layer.Deliver(DATA_CHANNEL_ADAS, result);
  EXPECT_THAT(host_->Take().targets, IsEmpty()) << "the overlay is off";

  adas_->SetWaterMask(1);
  layer.Deliver(DATA_CHANNEL_ADAS, result);
  const FakeHostLink::Traffic traffic = host_->Take();
  ASSERT_THAT(traffic.targets, SizeIs(1));
  const tagFcwInfo& list = traffic.targets[0];
  ASSERT_EQ(list.count, 10);
  for (int i = 0; i < 10; ++i) {
    // The pedestrian, first in the list, takes up no box. Vehicle i is 101 * i + 40 - 100 * i = 40
    // + i wide.
    EXPECT_THAT((std::array{list.x[i], list.y[i], list.width[i], list.height[i]}),
                ElementsAre(100 * i, 300, 40 + i, 50));
  }
  EXPECT_THAT(traffic.indications.at(0).payload, ElementsAre(1, 1, 0, 0, 6, 0, 2, 0, 23, 0));

  // Four empty frames are too few to clear the overlay. Within the next ten a single empty list
  // goes out, and it is not repeated.
  Show(0, 4 * 40);
  EXPECT_THAT(host_->Take().targets, IsEmpty());
  Show(0, 10 * 40);
  EXPECT_THAT(host_->Take().targets, ElementsAre(testing::Field(&tagFcwInfo::count, 0)));
}

TEST_F(Forward, TwoStraightLinesGiveFiveSegmentsEach) {
  const LdwInfo info = CvtQmLineToZqLine(StraightLines(2));
  ASSERT_EQ(info.last_lane, 1);
  for (const LdwInfo::Lane& lane : {info.lanes[0], info.lanes[1]}) {
    // A segment spans 9 steps, 45 px up and 36 px sideways. Five of them use 45 of the 51 steps,
    // and the 6 left over are too few for a sixth.
    ASSERT_EQ(lane.segment_count, 5);
    EXPECT_THAT(Head(lane.start_y, 5), ElementsAre(700, 655, 610, 565, 520));
    EXPECT_THAT(Head(lane.end_y, 5), ElementsAre(655, 610, 565, 520, 475));
  }
  EXPECT_THAT(Head(info.lanes[0].start_x, 5), ElementsAre(400, 436, 472, 508, 544));
  EXPECT_THAT(Head(info.lanes[1].end_x, 5), ElementsAre(864, 828, 792, 756, 720));
}

TEST_F(Forward, SegmentsAvoidPointsOffTheImageAndStrayOnes) {
  _DARW_POINT_INFO lines = StraightLines(1);
  lines.nPointY[1][0] = 720;   // The line starts at point 2.
  lines.nPointX[1][20] = 900;  // The second segment ends at point 21.
  const LdwInfo::Lane lane = CvtQmLineToZqLine(lines).lanes[0];
  // The segments start at points 2, 11, 21, 30 and 39. The second would have ended at point 20, so
  // it runs one point further, and the later ones count on from there.
  EXPECT_THAT(Head(lane.start_y, lane.segment_count), ElementsAre(690, 645, 595, 550, 505));
}

TEST_F(Forward, SendsEverySecondLaneRecordAndOneMoreWhenTheLaneIsLost) {
  adas_->SetWaterMask(1);
  // The first, third and fifth records go out. With one line left there is one more record, and
  // then none for the rest of the twelve.
  for (int i = 0; i < 5; ++i) layer.Deliver(StraightLines(2));
  EXPECT_THAT(host_->Take().lanes, SizeIs(3));
  for (int i = 0; i < 12; ++i) layer.Deliver(StraightLines(1));
  EXPECT_THAT(host_->Take().lanes, ElementsAre(testing::Field(&LdwInfo::last_lane, 0)));
}

TEST_F(Forward, ReportsTheNearestRadarObjectInTheLane) {
  Bytes can;
  // Only the objects at 10 m and 8 m qualify, and the nearer wins. The others fall out in turn for
  // their kind 10, for being only 2 m ahead, for lying 2 m to the side and, at 5 m, for the byte
  // cut off below.
  for (const Bytes& record :
       {RadarRecord(10, 3.0, 0), RadarRecord(11, 2.0, 0), RadarRecord(11, 4.0, -2.0),
        RadarRecord(11, 10.0, 0), RadarRecord(11, 8.0, 1.8), RadarRecord(11, 5.0, 0)}) {
    can.insert(can.end(), record.begin(), record.end());
  }
  const Bytes cut(can.begin(), can.end() - 1);  // The last record is incomplete.
  th_adas::ProcCanRecvData(static_cast<unsigned>(cut.size()), cut.data());
  EXPECT_THAT(TakeIndications(kInfoIndication), ElementsAre(Bytes{1, 1, 0, 0, 19, 0, 2, 0, 8, 0}));

  // Each of these calls must stay silent: a record of 7 bytes though its kind fits, an object 50 m
  // ahead, and one at 20 m once the radar type is 1.
  const Bytes stub(7, 11);
  th_adas::ProcCanRecvData(7, stub.data());
  th_adas::ProcCanRecvData(12, RadarRecord(11, 50.0, 0).data());
  g_nRadarType = 1;
  th_adas::ProcCanRecvData(12, RadarRecord(11, 20.0, 0).data());
  EXPECT_THAT(TakeIndications(kInfoIndication), IsEmpty());
}

TEST_F(Forward, AManualCalibrationGivesTheLayersResult) {
  const _CameraCalibration camera{};
  const _CalibrationPoint point{630, 350};
  EXPECT_EQ(adas_->AdasCalibration(&camera, &point), 0);
  EXPECT_EQ(layer.vanishing_point.x, 630);
  EXPECT_FALSE(adas_->IsPaused());
}

// A calibration holds the frames for its own work, here the 200 ms it waits after a refusal.
// What follows is the host's word, given before the calibration or while it lasted.
TEST_F(Forward, ACalibrationLeavesTheObjectAsTheHostLastSaid) {
  enum class Host { kSilent, kPauses, kResumes };
  const struct {
    bool paused_before;
    Host during;
    bool refuses_after;
  } cases[] = {
      {false, Host::kSilent, false}, {true, Host::kSilent, true},   {false, Host::kPauses, true},
      {true, Host::kPauses, true},   {true, Host::kResumes, false},
  };
  const _CameraCalibration camera{};
  const _CalibrationPoint point{630, 350};
  const Frame frame(90, 16, 8);
  // The refusal is what makes the calibration sleep, and that sleep is the time in which the host
  // can speak.
  layer.calibration_result = -1;
  for (const auto& c : cases) {
    const int index = static_cast<int>(&c - cases);
    if (c.paused_before) adas_->Pause();
    std::thread host_api([&] { EXPECT_EQ(adas_->AdasCalibration(&camera, &point), -1); });
    // Without this wait the host's word could come before the calibration had begun, and the case
    // would test the wrong order.
    EXPECT_TRUE(zq::platform::WaitForSleepers(1, 60'000)) << index;
    EXPECT_EQ(frame.OfferTo(*adas_), -1) << index;
    if (c.during == Host::kPauses) adas_->Pause();
    if (c.during == Host::kResumes) adas_->Resume();
    Advance(200);
    host_api.join();
    EXPECT_EQ(frame.OfferTo(*adas_), c.refuses_after ? -1 : 0) << index;
    // Each case must start from a running object, whatever the last one left.
    adas_->Resume();
  }
}

TEST_F(Forward, SelfCalibrationSurvivesARefusalAndStoresItsResult) {
  // Asks for a calibration, runs the cycle that acts on it and returns how often the layer has
  // been asked so far. A count that does not grow means that the request was not passed on.
  const auto request = [&] {
    adas_->EnableAutoCalib(true);
    adas_->OnEnvent();
    return layer.auto_calibrations;
  };
  layer.calibration_result = -1;
  EXPECT_EQ(request(), 1);
  layer.calibration_result = 0;
  EXPECT_EQ(request(), 2);
  EXPECT_EQ(request(), 2) << "it is still running";
  EXPECT_EQ(LockedParams()->GetAdasCalibStatus(), 0);

  layer.self_calibration_status = 1;
  layer.vanishing_point = {652, 341};
  // The result is fetched by the cycle, not by a callback: this one sees the layer's status 1 and
  // stores the vanishing point together with status 2, which turns down the request that follows.
  adas_->OnEnvent();
  EXPECT_EQ(LockedParams()->GetAdasCalibStatus(), 2);
  EXPECT_EQ(LockedParams()->GetAdasCalibVanish()->y, 341);
  EXPECT_EQ(request(), 2) << "the camera is calibrated";
}

}  // namespace
}  // namespace test
