/*
 * Tests how objects are assigned to lanes, how the main target is chosen and kept, when its time
 * to collision may be used, and what the output lists say. Tests on the Selection fixture place
 * groups and road lines on the bus by hand and call one decision at a time, often repeatedly,
 * because several decisions depend on what the group remembers from the call before. The others
 * first run a simulated drive, so that the groups carry a real history, and then alter a group or
 * read the lists made from it.
 */
#include <map>
#include <tuple>

#include "adas/forward_helpers.h"
#include "src/forward/output/object_records.h"
#include "src/forward/output/ttc_status.h"
#include "src/forward/road/lane_view.h"
#include "src/forward/selection/attributes.h"
#include "src/forward/selection/corridor.h"
#include "src/forward/selection/lane_position.h"
#include "src/forward/selection/main_target.h"
#include "src/forward/selection/reference_groups.h"
#include "tests/forward/core_fixture.h"

namespace qm::forward::test {
namespace {

using Selection = Core;

// The previous lane shifts the border. With the line at 1.75 m, an object from lane 0 is still
// there at 1.95 m and leaves at 2.1 m, whereas one from lane 1 stays at 1.5 m and comes back only
// at 1.3 m.
TEST_F(Selection, LanePositionHasHysteresisAndMakesDoWithOneLine) {
  const struct {
    const char* lines;  // Which of the four are present.
    float lateral_m;
    int previous, expected;
  } kCases[] = {
      {"-11-", 1.95f, 0, 0},    {"-11-", 2.1f, 0, 2},   {"-111", 2.1f, 0, 1},
      {"-111", 1.5f, 1, 1},     {"-111", 1.3f, 1, 0},   {"111-", -3.5f, 0, -1},
      {"111-", -5, -1, -2},     {"--1-", 2.05f, -1, 0}, {"--11", 3.5f, 0, 1},
      {"--1-", 1, 0, kUnknown}, {"-1--", -3.5f, 0, -2}, {"1--1", 0, 0, kUnknown},
  };
  _AD_GROUP& group = AddGroup(kCar);
  group.fDistance = 25;
  for (const auto& c : kCases) {
    for (int slot = 0; slot < kLaneSlots; ++slot) {
      // All four slots are rewritten for each case, since the road is shared and would keep the
      // lines of the case before.
      const bool present = c.lines[slot] == '1';
      ego.stRoad.line[slot].nLineId = present ? slot : kLineAbsent;
      // The lines lie at -5.25, -1.75, 1.75 and 5.25 m, so the own lane reaches 1.75 m to either
      // side.
      ego.stRoad.line[slot].fC0 = present ? 3.5f * float(slot) - 5.25f : 0;
    }
    group.fLateral = c.lateral_m;
    group.nLanePos = c.previous;
    EXPECT_EQ(GetLanePosId(CurrentFrame(), group), c.expected) << &c - kCases;
  }
}

// The line passes through x = 245 at y = 264, halfway between its points 4 and 5. So 248 is to its
// right and 242 to its left, while y = 320 lies below its lowest point at 300 and gets no side.
TEST_F(Selection, AnImagePointIsPlacedAgainstTheLinesOwnPoints) {
  ego.stRoad.nPointCount[kMainLeft] = 10;
  for (int i = 0; i < 10; ++i) {
    ego.stRoad.nPointX[kMainLeft][i] = int16_t(200 + 10 * i);
    ego.stRoad.nPointY[kMainLeft][i] = int16_t(300 - 8 * i);
  }
  const LaneView lanes(CurrentFrame());
  EXPECT_EQ(lanes.qm_lane_src_pos(kMainLeft, {248, 264}), 1);
  EXPECT_EQ(lanes.qm_lane_src_pos(kMainLeft, {242, 264}), -1);
  EXPECT_EQ(lanes.qm_lane_src_pos(kMainLeft, {242, 320}), 0);
}

TEST_F(Selection, ACarMovingOverTheLineIsReportedAsEntering) {
  drive.Step();
  for (const int side : {-1, 1}) {
    _AD_GROUP& group = AddGroup(kCar);
    group.nHistNum = 10;
    group.nLanePos = side;
    group.fLateral = 2.4f * float(side);
    // The signs are opposite to those of the position, so the car moves toward the own lane from
    // either side.
    group.fLateralSpeed = -0.5f * float(side);
    group.nLaneChange = judge_lane_status(CurrentFrame(), group);
    EXPECT_EQ(set_lane_info(group), side);
    // The first judgement, kept in nLaneChange, still reports the side lane; it takes a second one
    // in a row to report the car as entering.
    group.nLaneChange = judge_lane_status(CurrentFrame(), group);
    EXPECT_EQ(set_lane_info(group), kEnteringOwnLane);
  }
}

TEST_F(Selection, ALaneChangeMeetsTheNextLanesCarHalfWayEvenWithAShortHistory) {
  ego.stRoad.fLeftClearance = 0;
  ego.stRoad.fRightClearance = 1.7f;
  _AD_GROUP& group = AddGroup(kCar);
  group.fDistance = 30;
  group.nLanePos = kLeftLane;
  group.nHistNum = 3;
  group.nDetHitNum = 6;
  group.fLateral = -2.2f;
  // Only this value differs between the two checks. Going from -2.5 to -2.2 m the car comes nearer
  // and counts as in the own lane; from -2 to -2.2 m it moves away and stays in the left lane.
  group.stDispHist[0].lateral = -2.5f;
  EXPECT_EQ(findGroupPosition(CurrentFrame(), group), kOwnLane);
  group.stDispHist[0].lateral = -2;
  EXPECT_EQ(findGroupPosition(CurrentFrame(), group), kLeftLane);
}

TEST_F(Selection, TheCorridorFollowsACircleOnceAYawRateIsKnown) {
  ego.bImuEffective = 1;
  for (const int side : {-1, 1}) {
    // A turn of atan(4.5 / 100) a frame puts the centre 100 m to the side.
    qmGetCanInfo()->fYawRate = float(side * std::atan(0.045) * 180 / M_PI / kStepS);
    const Corridor corridor = qm_GetBetweenWheels(CurrentFrame(), 40);
    // Both edges run on circles around the turn's centre, 1.7 m outside and inside the radius of
    // 100 m. For side 1 at 40 m ahead that puts them at about 6.5 and 10.2 m.
    EXPECT_NEAR(std::hypot(corridor.left - 100 * side, 40), 100 + 1.7 * side, 0.02);
    EXPECT_NEAR(std::hypot(corridor.right - 100 * side, 40), 100 - 1.7 * side, 0.02);
    // The circle never gets as far as 120 m ahead, so the corridor must not contain even the
    // centre's lateral position.
    EXPECT_FALSE(qm_GetBetweenWheels(CurrentFrame(), 120).Contains(100 * float(side)));
  }
}

// The near box covers x 320 to 340 of the far one, half its area, at 22 m against 40 m. It hides
// the far object only from its third detection on.
TEST_F(Selection, OnlyAnEstablishedNearerObjectHidesAnother) {
  _AD_GROUP& far = AddGroup(kCar, {300, 180, 40, 32});
  _AD_GROUP& near = AddGroup(kCar, {320, 176, 70, 60});
  far.fDistance = 40;
  near.fDistance = 22;
  for (const int hits : {2, 3}) {
    near.nDetHitNum = hits;
    JudgeOcclusion(CurrentFrame(), bus);
    EXPECT_EQ(far.IsOccluded(), hits == 3);
    EXPECT_FALSE(near.IsOccluded());
  }
}

TEST_F(Selection, TheNextFramesFocusIsTheMainTargetsBoxAtFullResolution) {
  _QM_RECT focus{};
  // A value the call does not produce, so that a result left unwritten shows up.
  int is_vehicle = -1;
  ::QmGetNextFrameMainObjPosition(&focus, &is_vehicle);
  EXPECT_EQ(std::tuple(focus.x, focus.y, focus.width, focus.height, is_vehicle),
            std::tuple(100, 300, 800, 500, 1));

  _AD_GROUP& other = AddGroup(kCar, {100, 170, 40, 30});
  _AD_GROUP& target = AddGroup(kPedestrian, {290, 180, 30, 60});
  // The mark starts on the wrong group; the call must move it to the main target, not just add a
  // second one.
  other.bNextFrameMain = true;
  target.bMainTarget = true;
  // Left, top, right and bottom of the 640 x 360 box, doubled.
  for (const int track_type : {kPersonTrack, kVehicleTrack}) {
    // The flag follows the track type: the group's class stays pedestrian in both rounds, yet the
    // second one must report a vehicle.
    target.nTrackType = track_type;
    ::QmGetNextFrameMainObjPosition(&focus, &is_vehicle);
    // The last two fields hold edges rather than sizes: 2 x (290 + 30) = 640 and 2 x (180 + 60) =
    // 480.
    EXPECT_EQ(std::tuple(focus.x, focus.y, focus.width, focus.height),
              std::tuple(580, 360, 640, 480));
    EXPECT_EQ(is_vehicle, track_type == kPersonTrack ? 0 : 1);
    EXPECT_TRUE(target.bNextFrameMain);
    EXPECT_FALSE(other.bNextFrameMain);
  }
}

TEST_F(Selection, ARivalTakesOverAfterAsManyFramesAsItsClaimNeeds) {
  // Bounds the loop below; a case that reaches it counts as a rival that does not take over.
  constexpr int kNever = 50;
  const struct {
    int holder_lane, rival_lane;
    bool rival_nearer;
    int frames;
  } kCases[] = {
      {kOwnLane, kOwnLane, true, 3},   {kOwnLane, kOwnLane, false, kNever},
      {kUnknown, kUnknown, true, 3},   {kUnknown, kUnknown, false, kNever},
      {kOwnLane, kLeftLane, true, 3},  {kLeftLane, kOwnLane, true, 1},
      {kLeftLane, kOwnLane, false, 3}, {kLeftLane, kRightLane, true, 3},
  };
  for (const auto& c : kCases) {
    _AD_GROUP& holder = AddGroup(kCar, {300, 180, 40, 35});
    // Box and distance agree: the nearer rival's box reaches down to y = 230 against the holder's
    // 215, the farther one's only to 205.
    _AD_GROUP& rival = AddGroup(kCar, {300, 180, 40, c.rival_nearer ? 50.0f : 25.0f});
    holder.bMainTarget = true;
    holder.nRoiVote = 100;
    holder.nLanePos = c.holder_lane;
    holder.fDistance = 35;
    rival.nLanePos = c.rival_lane;
    rival.fDistance = c.rival_nearer ? 24 : 50;
    int frames = 0;
    for (; !rival.bMainTarget && frames < kNever; ++frames) {
      // Each call stands for one frame. A single call is enough only for a nearer rival in the own
      // lane against a holder beside it; the other successful claims have to persist for three.
      choose_best_roi(CurrentFrame(), holder, rival);
    }
    EXPECT_EQ(frames, c.frames) << &c - kCases;
    // The role is handed over whole: at no outcome may both or neither hold it.
    EXPECT_NE(holder.bMainTarget, rival.bMainTarget);
  }
}

TEST(TtcStatus, IsUnusableForATargetThatWillNotBeHit) {
  Drive drive(SceneOf(50, {User(sim::Kind::kCar, 60)}));
  drive.Run(24);
  const _AD_GROUP& approached = gQmDataBus.Groups()[0];
  // Unless the unchanged group is certain, the checks below would not show that the change made it
  // unusable.
  ASSERT_EQ(approached.nTtcStatus, kTtcCertain);
  void (*const kChanges[])(_AD_GROUP&) = {
      [](_AD_GROUP& g) { g.fLateralSpeed = 1.5f; },
      [](_AD_GROUP& g) { g.stRect.x = 330; },
      [](_AD_GROUP& g) { g.fRelSpeed = -25; },
      [](_AD_GROUP& g) { g.nFlags |= kCrossing; },
      [](_AD_GROUP& g) { g.nDistFlags = kGroundUsable; },
      [](_AD_GROUP& g) { g.nRoiVote = 1; },
  };
  for (const auto& change : kChanges) {
    // A fresh copy for each change, so that every condition has to rule the target out by itself.
    _AD_GROUP group = approached;
    change(group);
    EXPECT_EQ(judge_group_ttc_status(CurrentFrame(), group), kTtcUnusable) << &change - kChanges;
  }
}

// Whether a near vehicle's last detection is too old to judge its course by is a matter of time,
// four steps of 0.12 s, however many frames a slow or gapped camera took for it.
TEST(TtcStatus, CountsANearVehiclesLastDetectionOldByTime) {
  Drive drive(SceneOf(50, {User(sim::Kind::kCar, 60)}));
  drive.Run(24);
  const Frame frame = CurrentFrame();
  _AD_GROUP group = gQmDataBus.Groups()[0];
  // The vehicle has to be near for the age limit to apply, and the check below confirms that the
  // new distance alone does not alter the status.
  group.fDistance = frame.NearM() + 5;
  ASSERT_EQ(judge_group_ttc_status(frame, group), kTtcCertain);
  const struct {
    int64_t ago_ms;
    uint32_t frames_ago;
    TtcStatus status;
  } kCases[] = {{480, 1, kTtcCertain},
                {480, 8, kTtcCertain},
                {600, 1, kTtcUnusable},
                {600, 5, kTtcUnusable},
                {2000, 1, kTtcUnusable}};
  for (const auto& c : kCases) {
    group.llLastDetTimeMs = frame.time_ms - c.ago_ms;
    // Time and frame count are set independently: 480 ms passes even after 8 frames, and 600 ms
    // fails even after one.
    group.nLastDetFrame = frame.index - c.frames_ago;
    EXPECT_EQ(judge_group_ttc_status(frame, group), c.status) << &c - kCases;
  }
}

TEST(Output, ListsTheMainTargetFirstAndMarksEachLanesNearest) {
  using sim::Kind;
  Drive drive(SceneOf(60, {User(Kind::kCar, 70, 60, 3.5), User(Kind::kCar, 20, 60, -3.5),
                           User(Kind::kCar, 45, 60), User(Kind::kCar, 25, 60, 3.5)}));
  drive.Run(30);
  // Keyed by rounded distance, since all cars keep the own speed and their gaps stay put. The car
  // at 70 m shares its lane with the one at 25 m and so gets no side.
  std::map<long, int> side_at_distance;
  for (const auto& object : Span(drive.out->tObject, drive.out->nObjectNum)) {
    side_at_distance[std::lround(object.fDistance)] = object.nSide;
  }
  EXPECT_EQ(side_at_distance, (std::map<long, int>{{20, -1}, {25, 1}, {45, 0}, {70, kUnknown}}));
  EXPECT_EQ(drive.out->tObject[0].nSide, 0);

  _AD_OBJECT_DETECT objects[kMaxOutputObjects];
  ASSERT_EQ(qmExtSetGroupInfo(CurrentFrame(), gQmDataBus, objects, 100, {0, 1}), 4);
  // The call scales distances by 100 and adds the offset of 1 m: 45 m becomes 4600, and 70 m
  // becomes 7100.
  EXPECT_NEAR(objects[0].fDistance, 4600, 50);
  EXPECT_NEAR(objects[3].fDistance, 7100, 100);
}

// A vehicle carried across a gap, whose box has read a closing of 5 m/s in the 1 s since while its
// history says 10 m/s: until its speed is confirmed, the warnings judge it by the slowest closing
// that reading allows, 5 - 2 x 0.5 m / 1 s - 1 m/s = 3 m/s, and every list that gives its time to
// collision gives that one.
TEST(Output, GivesACarriedVehicleTheTimeToCollisionTheWarningsJudge) {
  Drive drive(SceneOf(36, {User(sim::Kind::kCar, 40)}));
  drive.Run(20);
  _AD_GROUP* target = FindMainTarget(gQmDataBus);
  ASSERT_NE(target, nullptr);
  ASSERT_NEAR(target->fRelSpeed, -10, 1);
  const Frame frame = CurrentFrame();
  const float camera_m = target->fDistance + frame.FrontM();
  target->llCarriedAtMs = target->llLastDetTimeMs - 1000;
  target->fCarriedCameraM = camera_m;
  // Height goes with the inverse of the distance, so growing from this height to the present one
  // reads as 5 m covered since the carry, which was 1 s before the last detection.
  target->fCarriedHeightPx = target->stDetRect.height * (camera_m - 5) / camera_m;
  const float cautious_s = target->fDistance / 3;

  _AD_OBJECT_DETECT judged[kMaxOutputObjects], listed[kMaxOutputObjects];
  ASSERT_GE(qmSetGroupInfo(&gQmDataBus, judged), 1);
  ASSERT_EQ(judged[0].nId, target->nId);
  EXPECT_NEAR(judged[0].fTtc, cautious_s, 0.05f);
  ASSERT_EQ(qmExtSetGroupInfo(frame, gQmDataBus, listed, 1, {0, 0}), 1);
  EXPECT_FLOAT_EQ(listed[0].fTtc, judged[0].fTtc);
  EXPECT_FLOAT_EQ(listed[0].fRelSpeed, judged[0].fRelSpeed);
}

TEST(Output, TellsHowMuchAnObjectHasMovedLately) {
  Drive drive(SceneOf(72, {User(sim::Kind::kCar, 80, 36)}));
  drive.Run(40);
  _AD_OBJECT_DETECT objects[kMaxOutputObjects];
  _AD_OBJ_EXT_INFO spreads[kMaxOutputObjects];
  ASSERT_EQ(qmSetMoreGroupInfo(gQmDataBus, objects, spreads), 1);
  // Seven distances 1.2 m apart deviate by 2.4 m; nothing else changes.
  const _AD_OBJ_EXT_INFO& s = spreads[0];
  // Offsets of -3 to 3 steps have a deviation of 2 steps, hence 2.4 m, which the whole-number
  // field gives as 2.
  EXPECT_EQ(std::tuple(s.nDistanceStd, s.nLateralStd, s.nRelSpeedStd, s.nLateralSpeedStd),
            std::tuple(2, 0, 0, 0));
}

}  // namespace
}  // namespace qm::forward::test
