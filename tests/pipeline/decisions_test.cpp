// The stages' rules on hand-made frames, where a scene cannot reach them.

#include <gmock/gmock.h>

#include <cmath>
#include <memory>
#include <opencv2/core.hpp>
#include <string>

#include "sim/scene/device_files.h"
#include "src/common/forward_state.h"
#include "src/common/tsr_codes.h"
#include "src/forward/warn/warn_config.h"
#include "src/pipeline/channel_table.h"
#include "src/pipeline/event_defaults.h"
#include "src/pipeline/events/event_stage.h"
#include "src/pipeline/result_events.h"
#include "src/pipeline/result_objects.h"
#include "src/pipeline/result_output.h"
#include "src/pipeline/track/lane_position.h"
#include "src/pipeline/track/track_stage.h"

namespace qm::pipeline {
namespace {

using testing::ElementsAre;

// The time at which a normal/abnormal machine, fed every 40 ms, first reports "abnormal".
template <typename Votes>
int64_t FirstAbnormalMs(float window_s, float share, Votes is_abnormal) {
  QmStateMachine machine;
  machine.QmStateMachineInit({{1, 1, 0.4f}, {1, window_s, share}});
  for (int64_t ms = 0; ms < 3 * window_s * 1000; ms += 40) {
    if (machine.QmUpdate(is_abnormal(ms), 5'000'000'000 + ms) == kAbnormal) return ms;
  }
  return -1;
}

TEST(VoteMachine, NeedsItsShareOfAFullWindowThatBeginsWithAVote) {
  EXPECT_EQ(FirstAbnormalMs(3, 0.9f, [](int64_t) { return true; }), 3000);
  EXPECT_EQ(FirstAbnormalMs(0.4f, 0.9f, [](int64_t) { return true; }), 1000) << "minimum time";
  EXPECT_EQ(FirstAbnormalMs(3, 0.9f, [](int64_t ms) { return ms != 0; }), 3040);
  EXPECT_EQ(FirstAbnormalMs(3, 0.9f, [](int64_t ms) { return ms != 400; }), 3000);
  EXPECT_EQ(FirstAbnormalMs(3, 1.0f, [](int64_t ms) { return ms != 400; }), 3440);
  EXPECT_EQ(FirstAbnormalMs(3, 0.9f, [](int64_t ms) { return ms % 200 != 0; }), -1);
  EXPECT_EQ(FirstAbnormalMs(7200, 0.9f, [](int64_t ms) { return ms >= 60'000; }), 7'260'000);
}

class Frame : public testing::Test {
 protected:
  _AD_OBJECT_DETECT& AddObject(int16_t type, int16_t object_class, _QM_RECT box = {}) {
    _AD_OBJECT_DETECT& object = frame_.tObject[frame_.nObjectNum++] = {};
    object.nType = type;
    object.nClass = object_class;
    object.nId = 10 * frame_.nObjectNum;
    object.nLeft = static_cast<int16_t>(box.x);
    object.nTop = static_cast<int16_t>(box.y);
    object.nRight = static_cast<int16_t>(box.x + box.width);
    object.nBottom = static_cast<int16_t>(box.y + box.height);
    return object;
  }

  std::unique_ptr<DetectData> storage_ = std::make_unique<DetectData>();
  DetectData& frame_ = *storage_;
  _ObjectTrackEventResult result_{};
};

class DriverFrame : public Frame {
 protected:
  DriverFrame() {
    QmSetEventWarnInitParam(DATA_CHANNEL_DSM);
    params_ = QmGetEventWarnParam();
    decision_.Configure(params_);
    frame_.tOutInfo.nObjectNum = detect::kDriverSlots;
    Slot(detect::kFaceSlot) = {0, 1, 100, 100, 200, 200, 0.9f, 0, {}, 0, {}, 0};
    Slot(detect::kEyeOpeningSlot).fWeight = 0.3f;
  }

  _QM_ALGINPUTOBJECT& Slot(DriverSlot slot) { return frame_.tOutInfo.mDetectArrObj[slot]; }

  uint32_t EventsAfter(int seconds) {
    for (int i = 0; i < seconds * 25; ++i) {
      frame_.tOutInfo.llTimeStamp += 40;
      decision_.QmGetDmsOutput(params_, &frame_);
    }
    return frame_.tWarnEvent.nEventFlags;
  }

  _QmEventWarnParamConfig params_;
  DriverDecision decision_;
};

TEST_F(DriverFrame, APhoneMustOverlapTheFaceAndItsSwitchBeOn) {
  Slot(detect::kCallSlot) = {0, 3, 100, 190, 290, 200, 0.9f, 0, {}, 0, {}, 0};
  EXPECT_EQ(EventsAfter(4), 0u) << "exactly a tenth";
  Slot(detect::kCallSlot).fLeft = 189;
  Slot(detect::kCallSlot).fRight = 289;
  EXPECT_EQ(EventsAfter(1), kWarnCall);
  params_.bStartWarn[CALL_TYPE] = 0;
  EXPECT_EQ(EventsAfter(1), 0u);
}

TEST_F(DriverFrame, ACoveredLensIsNoAbsentDriver) {
  Slot(detect::kFaceSlot).fWeight = 0.01f;
  Slot(detect::kCoverSlot).fWeight = 1;
  EXPECT_EQ(EventsAfter(5), kWarnCameraShield);
}

TEST_F(DriverFrame, NarrowEyesMustCloseFurtherThanEverSeenAndTheHeadBeUp) {
  float& opening = Slot(detect::kEyeOpeningSlot).fWeight;
  opening = 0.04f;
  EXPECT_EQ(EventsAfter(25), 0u);
  opening = 0.03f;
  EXPECT_EQ(EventsAfter(4), kWarnEyeClosing);
  Slot(detect::kPitchNegativeSlot).fWeight = 30;
  EXPECT_EQ(EventsAfter(3), kWarnHeadDown);
}

TEST_F(Frame, TheBeltRingCopesWithAnyConfiguredLength) {
  QmSetEventWarnInitParam(DATA_CHANNEL_DSM_BELT);
  _QmEventWarnParamConfig params = QmGetEventWarnParam();
  frame_.tOutInfo.nObjectNum = 1;
  frame_.tOutInfo.mDetectArrObj[0].nClass = 1;
  for (const int32_t frames : {0, -50, 1'000'000}) {
    params.nNormalWarnFrameCount[SEAT_BELT_TYPE] = frames;
    DriverBeltDecision decision;
    for (int i = 0; i < 1500; ++i) {
      frame_.tOutInfo.llTimeStamp += 40;
      decision.QmGetDmsBeltOutput(params, &frame_);
    }
    EXPECT_EQ(frame_.tWarnEvent.nEventFlags, kWarnSeatBelt) << frames;
  }
}

TEST_F(Frame, TheBlindSpotTargetIsTheNearestAndTheLevelTheInnermost) {
  sim::WriteDeviceFile("./areas.ini",
                       "[right]\nnumber=18\npoint="
                       "(0,0)(100,0)(100,300)(0,300)(0,300)(0,300)"
                       "(100,0)(200,0)(200,300)(100,300)(100,300)(100,300)"
                       "(200,0)(300,0)(400,150)(300,300)(200,300)(200,300)\n");
  BlindSpotDecision decision;
  decision.QmSetBsdWarnRegionConfPathName("areas.ini", "none.ini", DATA_CHANNEL_TYPE_FISHEYE_FRONT);
  const struct {
    _DATA_CHANNEL_TYPE_ type;
    std::vector<_QM_POINT> feet;
    int level, chosen;
  } cases[] = {
      {DATA_CHANNEL_TYPE_FISHEYE_FRONT, {{50, 100}, {60, 200}, {70, 200}, {80, 90}}, 3, 2},
      {DATA_CHANNEL_TYPE_FISHEYE_FRONT, {{250, 200}, {50, 100}}, 3, 0},
      {DATA_CHANNEL_TYPE_FISHEYE_FRONT, {{50, 100}, {150, 200}}, 3, 0},
      {DATA_CHANNEL_TYPE_FISHEYE_FRONT, {{500, 10}, {210, 290}}, 5, 1},
      {DATA_CHANNEL_TYPE_BSD_RIGHT_REAR, {{120, 100}, {180, 200}}, 4, 0},
      {DATA_CHANNEL_TYPE_BSD_LEFT_REAR, {{180, 100}, {120, 200}}, 4, 0},
      {DATA_CHANNEL_TYPE_BSD_LEFT_REAR, {{210, 290}}, 0, 0},
  };
  for (const auto& [type, feet, level, chosen] : cases) {
    frame_.nBlindObjNum = 0;
    for (const _QM_POINT foot : feet) {
      _QmBlindRegionObj& object = frame_.tBlindObj[frame_.nBlindObjNum];
      object.nId = frame_.nBlindObjNum++;
      object.tRef[CameraSlot(type)] = {0, 0, foot.x, foot.y, 0, 0};
    }
    decision.QmBsdWarnEventDetect(type, {}, &frame_);
    EXPECT_EQ(frame_.tWarnEvent.nWarnLevel, level) << type << " " << feet[0].x;
    EXPECT_EQ(frame_.tWarnEvent.nTargetIndex, chosen) << type << " " << feet[0].x;
  }
}

// The areas file is judged as the host's regions are: areas that are lines hold no object, though
// a foot on the line would count as in them, so they give no areas; the same areas with room
// below the line are taken.
TEST_F(Frame, AnAreasFileInWhichNoObjectCanStandGivesNoAreas) {
  for (const auto& [bottom, level] : {std::pair{200, 0}, std::pair{300, 3}}) {
    const std::string area = cv::format("(100,200)(300,200)(300,%d)(100,%d)(100,%d)(100,%d)",
                                        bottom, bottom, bottom, bottom);
    sim::WriteDeviceFile("./areas.ini", "[right]\nnumber=18\npoint=" + area + area + area + "\n");
    BlindSpotDecision decision;
    decision.QmSetBsdWarnRegionConfPathName("areas.ini", "none.ini",
                                            DATA_CHANNEL_TYPE_BSD_RIGHT_REAR);
    frame_.nBlindObjNum = 1;
    frame_.tBlindObj[0] = {};
    frame_.tBlindObj[0].tRef[CameraSlot(DATA_CHANNEL_TYPE_BSD_RIGHT_REAR)] = {0, 0, 200, 200, 0, 0};
    decision.QmBsdWarnEventDetect(DATA_CHANNEL_TYPE_BSD_RIGHT_REAR, {}, &frame_);
    EXPECT_EQ(frame_.tWarnEvent.nWarnLevel, level) << bottom;
  }
}

TEST_F(Frame, APersonOnTheCrosswalkReplacesItsWarningAboveWalkingPace) {
  AddObject(4, 5, {100, 250, 400, 50});
  AddObject(1, 1, {200, 200, 60, 70});
  _AD_OBJECT_DETECT& person = AddObject(0, 0, {300, 150, 20, 90});
  const auto events_at = [this](float speed_kmh) {
    frame_.tCanInfo.fVelocity = speed_kmh;
    frame_.tWarnEvent.nEventFlags = kWarnCrosswalk;
    QmCrossWalkPerson(&frame_);
    return frame_.tWarnEvent.nEventFlags;
  };
  EXPECT_EQ(events_at(30), kWarnCrosswalk);
  person.nBottom = 260;
  EXPECT_EQ(events_at(5), kWarnCrosswalk);
  EXPECT_EQ(events_at(5.1f), kWarnCrosswalkPerson);
}

TEST_F(Frame, HeadwayPassesOnlyForATargetOnceSeenMoving) {
  EventTranslator translator;
  _AD_OBJECT_DETECT& car = AddObject(1, 1);
  frame_.tWarnEvent.nEventFlags = kWarnHmw;
  std::vector<bool> passed;
  for (const auto& [id, speed] : {std::pair{1, -2.0f}, {1, -2.1f}, {1, 0.0f}, {2, 0.0f}}) {
    car.nId = id;
    car.fRelSpeed = speed;
    translator.FillEvents(DATA_CHANNEL_TYPE_ADAS, frame_, &(result_ = {}));
    passed.push_back(result_.nEventType == EVENT_HMW);
  }
  EXPECT_THAT(passed, ElementsAre(false, true, true, false));
}

TEST_F(Frame, ASpeedSignIsReportedForThreeSecondsWhateverThePace) {
  // 25 frames at 0.12 s, 6 at 0.5 s, 3 at 1 s; the frame 3 s after the sign shows it still.
  for (const int64_t step_ms : {120, 500, 1000}) {
    SpeedSignHold hold;
    for (uint32_t index = 100; index <= 100 + 4000 / step_ms; ++index) {
      const int64_t since_ms = (index - 100) * step_ms;
      frame_.tOutInfo.nFrameIndex = index;
      frame_.tOutInfo.llTimeStamp = 50'000 + since_ms;
      frame_.nObjectNum = 0;
      if (index == 100) AddObject(7, 1026, {500, 50, 20, 20});
      hold.QmTsrShowDelay(&frame_);
      FillObjects(DATA_CHANNEL_TYPE_ADAS, frame_, &(result_ = {}));
      const bool shown = since_ms <= 3000;
      EXPECT_EQ(result_.nObjectNumber, shown ? 1 : 0) << step_ms << " ms steps, " << since_ms;
      EXPECT_EQ(result_.fSpeedLimit, shown ? 60 : 0) << step_ms << " ms steps, " << since_ms;
    }
  }
}

TEST_F(Frame, AClassifiedSignBecomesASpeedLimitFromItsNinthSighting) {
  const _ObjectEventDetectConfig config = sim::WriteLayerFiles(sim::Rig());
  forward::QmSetGSettingsPathName(config.szPathName[QM_PATH_ADAS_SETTINGS]);
  qmGetCanInfo()->fVelocity = 50;
  frame_.bValid = 1;

  // The classifier's classes are in the alphabetical order of their numbers.
  for (const auto& [sign_class, kmh] : {std::pair{111, 10}, {114, 120}, {123, 60}, {126, 90}}) {
    QmObjectTrackProcess stage;
    ASSERT_EQ(stage.QmObjectTrackProcessInit(DATA_CHANNEL_TYPE_ADAS), 0);
    stage.QmSetDataSegPointer(frame_.SegData);
    const auto code = static_cast<int16_t>(ConvertTsrType(sign_class));
    for (uint32_t index = 1; index <= 40; ++index) {
      frame_.tOutInfo = {index, 120 * int64_t{index}, index <= 12, {}, nullptr};
      frame_.tOutInfo.mDetectArrObj[0] = {0, code, 100, 400, 420, 120, 0.9f, 0, {}, 0, {}, 0};
      stage.QmProcessObjectTrackData(&frame_);
      FillObjects(DATA_CHANNEL_TYPE_ADAS, frame_, &(result_ = {}));

      const bool shown = index >= 9 && index <= 9 + 25;
      EXPECT_EQ(result_.fSpeedLimit, shown ? kmh : 0) << sign_class << " in frame " << index;
      EXPECT_EQ(result_.objInfo[0].nDetectType, shown ? 8 : 0);
    }
    stage.QmObjectTrackProcessUnInit();
  }
}

class LanePosition : public Frame {
 protected:
  // A wide lens, so that near curbs show at the image's borders.
  LanePosition() {
    sim::Rig rig;
    rig.focal_px = 600;
    *qmGetSettings() = sim::FactorySettings(rig);
    for (int i = 0; i < kLaneSlots; ++i) frame_.tRoadInfo.line[i].nLineId = i;
    frame_.tRoadInfo.fLaneWidth = 3.5f;
  }

  // The position reported in each of five frames between curbs at these distances.
  std::vector<int> Drive(double left_m, double right_m) {
    std::vector<uint8_t> plane(kSegPlaneBytes);
    for (const double x_m : {-left_m, right_m}) {
      for (int row = 65; row < kSegPlaneHeight; ++row) {
        const auto column = std::lround((640 + x_m / 1.42 * (row * 720.0 / 128 - 360)) / 5);
        if (column >= 0 && column < kSegPlaneWidth) plane[row * kSegPlaneWidth + column] = 1;
      }
    }
    LanePositionEstimator estimator;
    std::vector<int> positions;
    for (int i = 0; i < 5; ++i) {
      estimator.QmDistanceWarn(plane.data(), &frame_);
      positions.push_back(frame_.nLanePosition);
    }
    return positions;
  }
};

TEST_F(LanePosition, ConfirmsWhatTheCurbsSayOverFiveFrames) {
  EXPECT_THAT(Drive(1.75, 5.25), ElementsAre(0, 0, 0, 0, 1));
  EXPECT_EQ(frame_.nLaneCount, 2);
  EXPECT_EQ(Drive(8.75, 1.75).back(), 2);
  EXPECT_EQ(frame_.nLaneCount, 3);
  EXPECT_EQ(Drive(5.25, 5.25).back(), 0);

  // Each at the image's border on its side.
  AddObject(1, 1, {10, 150, 80, 60}).fLateral = -3;
  EXPECT_EQ(Drive(1.75, 5.25).back(), 1) << "on two lanes the left curb outweighs it";
  AddObject(1, 2, {560, 150, 70, 60}).fLateral = 3;
  EXPECT_EQ(Drive(8.75, 1.75).back(), 0);
}

// Rooms to the curbs in mm, line clearances in m; lanes 3.5 m wide. Worked by hand: a curb is
// near when nearer than half a lane on two lanes, a lane and 0.5 m on more, 0.5 m on one.
TEST(LaneChoice, FollowsTheNearCurbTheCrossedLineAndTheTrafficSeen) {
  constexpr float kNone = kNoLineClearance;
  const struct {
    int lanes;
    float left_mm, right_mm;
    float left_line_m, right_line_m;
    bool left_traffic, right_traffic;
    int expected;
  } kCases[] = {
      // Two lanes: the right curb first, then the left, and traffic counts only on the right.
      {2, 500, 4000, kNone, kNone, false, false, 1},
      {2, 500, 4000, kNone, kNone, true, false, 1},
      {2, 4000, 500, kNone, kNone, false, false, 2},
      {2, 4000, 500, kNone, kNone, false, true, 0},
      {2, 500, 500, kNone, kNone, true, false, 2},
      {2, 2000, 2000, -0.2f, -0.2f, false, false, 0},
      // Three lanes, left curb near.
      {3, 500, 7500, kNone, kNone, false, false, 1},
      {3, 500, 7500, kNone, kNone, true, false, 0},
      {3, 3500, 4500, 0.4f, kNone, false, false, 0},
      {3, 3500, 4500, kNone, kNone, false, false, 1},
      {3, 3500, 4500, -0.1f, kNone, false, false, 1},
      {3, 3500, 3600, 0.4f, 0.4f, false, false, 0},
      {3, 3500, 3600, 0.4f, -0.1f, false, false, 2},
      {3, 500, 500, kNone, kNone, false, false, 2},
      {3, 500, 500, kNone, kNone, false, true, 0},
      // Three lanes, left curb far.
      {3, 7500, 500, kNone, kNone, false, false, 2},
      {3, 7500, 500, kNone, kNone, false, true, 0},
      {3, 7500, 500, kNone, kNone, true, false, 2},
      {3, 4500, 3500, kNone, 0.4f, false, false, 0},
      {3, 4500, 3500, kNone, kNone, false, false, 2},
      {3, 4500, 4500, kNone, kNone, false, false, 0},
      {3, 4500, 4500, 0.3f, 0.3f, false, false, 0},
      {3, 4500, 4500, -0.2f, kNone, false, false, 1},
      {3, 4500, 4500, -0.2f, kNone, true, false, 0},
      {3, 4500, 4500, -0.2f, -0.2f, false, false, 2},
      {3, 4500, 4500, -0.2f, -0.2f, false, true, 0},
      // Four lanes and one.
      {4, 500, 10000, kNone, kNone, false, false, 1},
      {4, 500, 10000, kNone, kNone, true, false, 0},
      {4, 500, 600, kNone, kNone, true, false, 2},
      {4, 10000, 500, kNone, kNone, false, false, 2},
      {4, 10000, 500, kNone, kNone, false, true, 0},
      {4, 4500, 4500, -0.2f, -0.2f, false, false, 0},
      {1, 300, 600, kNone, kNone, false, false, 1},
      {1, 600, 300, kNone, kNone, false, false, 2},
  };
  for (const auto& c : kCases) {
    const LaneSide left = {c.left_mm, c.left_line_m, c.left_traffic};
    const LaneSide right = {c.right_mm, c.right_line_m, c.right_traffic};
    EXPECT_EQ(ChooseLane(left, right, c.lanes, 3500), c.expected) << "case " << &c - kCases;
  }
}

TEST(FreeSpace, LooksAroundTheFootPointWithoutLeavingThePlane) {
  std::vector<uint8_t> plane(160 * 80);
  plane[79 * 160 + 159] = 1;
  EXPECT_TRUE(QmTargetInFreeSpaceRegion({0, 0, 643, 362, 0, 0}, plane.data()));
  EXPECT_FALSE(QmTargetInFreeSpaceRegion({0, 0, 630, 359, 0, 0}, plane.data()));
  EXPECT_FALSE(QmTargetInFreeSpaceRegion({0, 0, -900, 30000, 0, 0}, plane.data()));
}

TEST(ResultOutput, CallsOncePerEventInAFixedOrder) {
  std::vector<uint32_t> calls;
  ResultOutput output;
  const auto record = [](int, _ObjectTrackEventResult* result, auto... rest) {
    void* user = std::get<sizeof...(rest) - 1>(std::tuple(rest...));
    static_cast<std::vector<uint32_t>*>(user)->push_back(result->nEventType);
    return 0;
  };
  _ObjectTrackEventResult result{};
  EXPECT_EQ(output.AlgOutPutResultProcess(0, &result), -1);
  output.SetResultCallback(record, &calls);
  output.SetFisheyeCallback(record, false, &calls);

  result.nFrameId = 7;
  result.nEventType = 0x1 | 0x4 | 0x10 | 0x40 | 0x800 | 0x2000 | 0x4000 | 0x10000;
  output.AlgOutPutResultProcess(0, &result);
  EXPECT_THAT(calls, ElementsAre(0x10, 0x4, 0x1, 0x800, 0x40, 0x2000, 0x10000, 0x4000));
  EXPECT_THAT(result.nFrameWindow, ElementsAre(-3, 2, 7, 12, 17));

  calls.clear();
  for (const uint32_t events : {0x0, 0x800, 0x840}) {
    result.nEventType = events;
    output.AlgFishUndistortOutProcess(3, &result, nullptr);
  }
  EXPECT_THAT(calls, ElementsAre(0, 0x40));
}

}  // namespace
}  // namespace qm::pipeline
