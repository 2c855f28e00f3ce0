/*
 * Feeds hand-made detections, groups and pixel boxes to the steps that tie a frame's detections to
 * tracked objects, and compares the results with worked values. Detections become entries, a body
 * with or without its tail; entries are costed against groups, and a contested entry goes to one
 * of them. Separate tests cover the curb filter, tail box, signs, class votes, plausibility and
 * lifetime. The Matching tests share the fixture's bus, so groups added earlier in a test stay
 * until its group count is reset.
 */
#include <gmock/gmock.h>

#include "src/forward/matching/class_votes.h"
#include "src/forward/matching/curb_filter.h"
#include "src/forward/matching/match_graph.h"
#include "src/forward/matching/plausibility.h"
#include "src/forward/matching/tail_box.h"
#include "src/forward/road/traffic_signs.h"
#include "tests/forward/core_fixture.h"

namespace qm::forward::test {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::FloatEq;
using testing::Pair;
using Matching = Core;

// The detections must fit mDetectArrObj, as the copy checks no bound. All other fields are zero.
_QM_PARAS Input(const std::vector<_QM_ALGINPUTOBJECT>& detections) {
  _QM_PARAS input{};
  input.nObjectNum = static_cast<int32_t>(detections.size());
  std::copy(detections.begin(), detections.end(), input.mDetectArrObj);
  return input;
}

/// Each entry's class and tail class.
std::vector<std::pair<int, int>> Classes(const PairList& pairs) {
  std::vector<std::pair<int, int>> classes;
  for (const _MatchTailPair& entry : pairs.All())
    classes.emplace_back(entry.nType, entry.nTailType);
  return classes;
}

TEST(Pairing, JoinsBodiesAndTailsAndDropsWhatIsNoRoadUser) {
  _QM_PARAS input = Input({
      Detection(kVanTail, {400, 100, 70, 50}),  // Too wide for the body around it.
      Detection(kVan, {410, 100, 50, 50}),
      Detection(kCarTail, {100, 100, 100, 50}),  // 95 % in the bus, 80 % in the car.
      Detection(kBus, {105, 100, 120, 50}),
      Detection(kCar, {120, 100, 120, 50}),
      Detection(kCar, {300, 100, 20, 70}),
      Detection(kCrosswalk, {0, 300, 600, 50}),
      Detection(kPedestrian, {500, 100, 0, 0}),
      Detection(kPedestrian, {550, 100, 20, 60}),
      Detection(kRider, {580, 100, 20, 60}),
  });
  // Index 9 is the rider, which must then make no entry.
  input.mDetectArrObj[9].nSkip = 1;
  PairList pairs;
  generatePairs_hungary_2(input, pairs);
  // The car tail goes to the car, the body of its own kind, though it lies deeper in the bus. The
  // van tail that fits no body becomes a van entry of its own, after the bodies.
  EXPECT_THAT(Classes(pairs), ElementsAre(Pair(kVan, -1), Pair(kBus, -1), Pair(kCar, kCarTail),
                                          Pair(kPedestrian, -1), Pair(kVan, kVanTail)));
  // The same list is filled again, and the exact match shows that the earlier entries are gone.
  // Here the larger overlap wins, so the bus takes the car tail.
  generatePairs(input, 360, pairs);
  EXPECT_THAT(Classes(pairs), ElementsAre(Pair(kVan, -1), Pair(kBus, kCarTail), Pair(kCar, -1),
                                          Pair(kPedestrian, -1), Pair(kVan, kVanTail)));
}

TEST(Pairing, CopesWithAFullFrameInWhichEveryTailFitsEveryBody) {
  std::vector<_QM_ALGINPUTOBJECT> detections;
  for (int i = 0; i < kMaxDetections; ++i) {
    detections.push_back(Detection(i < 40 ? kCar : kCarTail, {100, 100, 50, 40}));
  }
  PairList pairs;
  generatePairs_hungary_2(Input(detections), pairs);
  // Each of the 40 bodies gets one tail, and any tail beyond the fortieth must add no entry.
  EXPECT_EQ(Classes(pairs), std::vector(40, std::pair<int, int>(kCar, kCarTail)));
}

TEST(CurbFilter, SkipsWhatStandsBeyondTheCurb) {
  Drive::Plane plane{};
  std::fill_n(&plane[40 * kSegPlaneWidth + 128], 128, 1);  // The right half of image row 112.5.
  _QM_PARAS input = Input({
      Detection(kCar, {400, 60, 40, 40}),
      Detection(kCar, {400, 80, 40, 40}),
      Detection(kCar, {100, 60, 40, 40}),
      Detection(kTrafficSign, {400, 60, 40, 40}),
      Detection(kCar, {1e9f, 60, 1e9f, 40}),
      Detection(kCar, {-900, 60, 40, 40}),
  });
  const auto skipped = [&input](const uint8_t* curb) {
    QmFilterObjectByCurbSeg(curb, input);
    std::string flags;
    for (const auto& detection : DetectionsOf(input)) flags += detection.nSkip ? '1' : '0';
    return flags;
  };
  // The first car's bottom edge is at 60 + 40 = 100, above the curb at 112.5, so it is skipped;
  // the second's is at 120 and it stays. The third has no curb in its columns, and a sign is
  // exempt. The last two lie outside the image, where the lookup must still stay within the plane.
  EXPECT_EQ(skipped(plane.data()), "100010");
  // The input still carries the flags of the call before, so this also shows that a missing curb
  // plane clears them.
  EXPECT_EQ(skipped(nullptr), "000000");
}

TEST_F(Matching, AnEntryGoesToTheLowestWholeCost) {
  const struct {
    // The second case ties, since 80.9 and 80.2 both count as 80, and the first group wins. A cost
    // of 1e12 is beyond a 32-bit integer and must still rank as the worse one.
    float first, second;
    int winner;
  } kCases[] = {{120, 80, 1}, {80.9f, 80.2f, 0}, {500, 1e12f, 0}, {1e12f, 500, 1}};
  _AD_GROUP* groups[] = {&AddGroup(kCar), &AddGroup(kCar)};
  for (const auto& c : kCases) {
    groups[0]->stMatch[0] = {0, c.first};
    groups[1]->stMatch[0] = {0, c.second};
    // Assignment takes the match away from the loser, so both counts are set afresh for each case.
    groups[0]->nMatchNum = groups[1]->nMatchNum = 1;
    EXPECT_TRUE(AssignEntries(bus, 1)[0]);
    EXPECT_EQ(groups[c.winner]->nMatchNum, 1) << c.first;
    EXPECT_EQ(groups[1 - c.winner]->nMatchNum, 0) << c.first;
  }
}

TEST_F(Matching, AGroupTakesOnlyAnEntryOfItsKindSizeAndPlace) {
  const Box box = {290, 180, 60, 50};
  const _AD_GROUP& group = AddGroup(kCar, box);
  ++qmGetParas()->nFrameIndex;
  PairList pairs;
  generatePairs_hungary_2(Input({
                              Detection(kPedestrian, box),
                              Detection(kCar, {270, 160, 100, 90}),
                              Detection(kCar, {390, 180, 60, 50}),
                              Detection(kCar, {290, 220, 60, 50}),
                              Detection(kTruck, {296, 180, 60, 50}),
                              Detection(kCar, {292, 180, 60, 50}),
                          }),
                          pairs);
  findMatchGraph(CurrentFrame(), bus, pairs);
  // Only the last two entries pass: the others are of another kind, too large, 100 pixels aside or
  // 40 pixels lower. A truck may still match a car group. The list is not sorted best first, as
  // the truck, 6 pixels off, precedes the car, 2 pixels off.
  ASSERT_EQ(group.nMatchNum, 2);
  EXPECT_EQ(group.stMatch[0].nPairIndex, 4);
  EXPECT_EQ(group.stMatch[1].nPairIndex, 5);
  // A shift of 2 pixels leaves 58 of the 60 pixels of width shared, so the cost is 8 / 1.0667 =
  // 7.5.
  EXPECT_NEAR(group.stMatch[1].fCost, (4 + 4) / (58 / 60.0 + 0.1), 1e-3);
}

TEST_F(Matching, TheCostMapRanksByOverlapAndBarsOtherKindsAndPlaces) {
  AddGroup(kCar, {290, 180, 60, 50});
  PairList pairs;
  for (const auto& [type, x] : {std::pair(kCar, 290.0f), std::pair(kCar, 310.0f),
                                std::pair(kCar, 400.0f), std::pair(kPedestrian, 290.0f)}) {
    pairs.entries[pairs.count++] = {kNone, type, kNone, {x, 180, 60, 50}};
  }
  int32_t costs[kMaxGroups][kMaxPairs] = {};
  compute_costmap(bus, pairs, costs);
  // A shift of 20 leaves 40 pixels shared of the 80 that both boxes span, an overlap of 0.5
  // against 1, and the cost doubles.
  EXPECT_EQ(costs[0][1], 2 * costs[0][0]) << "a shift by a third halves the overlap";
  EXPECT_GT(costs[0][0], 0);
  // The last two cells belong to an entry and a group that do not exist. They must be barred too,
  // although the array starts at zero.
  for (const int32_t barred : {costs[0][2], costs[0][3], costs[0][4], costs[1][0]}) {
    EXPECT_EQ(barred, INT32_MAX);
  }
}

TEST(TailBox, GoesHalfWayFromItsFlowToItsMatch) {
  const struct {
    float flow_dx;
    bool scale_valid;
    Box expected;
  } kCases[] = {{_AD_GROUP::kNoFlow, false, {100, 200, 80, 40}},
                // The flow alone would give (104, 201, 84, 42): 5 % larger about the moved centre.
                {6, false, {107, 203, 80, 40}},
                {6, true, {107, 203, 87, 44}}};
  // Half way from the flow's (104, 201) to the match's (110, 205) is (107, 203). The size follows,
  // to (84 + 90) / 2 = 87 by 44, only when the scale is valid. Without flow the match is ignored
  // and the box stays.
  for (const auto& c : kCases) {
    _AD_GROUP group;
    group.stTailRect = {100, 200, 80, 40};
    group.fFlowDx = c.flow_dx;
    group.fFlowDy = 2;
    group.fRangeRateW = group.fRangeRateH = 1.05f;
    group.bScaleValid = c.scale_valid;
    limit_update_group_tail(group, {110, 205, 90, 46});
    EXPECT_THAT(group.stTailRect, FieldsAre(FloatEq(c.expected.x), FloatEq(c.expected.y),
                                            FloatEq(c.expected.width), FloatEq(c.expected.height)));
  }
}

TEST_F(Matching, AnUnreadSignIsFollowedAndOutlastsOneMissedFrame) {
  // The lambda keeps its own frame counter, so each call is the next frame, from 11 on.
  auto see = [this, frame = 10](const std::vector<_QM_ALGINPUTOBJECT>& detections) mutable {
    _QM_PARAS input = Input(detections);
    input.nFrameIndex = ++frame;
    fusion_tsr(bus, input);
    return bus.Signs().size();
  };
  EXPECT_EQ(see({Detection(kTrafficSign, {400, 100, 20, 20}),
                 Detection(Drive::kSignCode, {100, 100, 20, 20})}),
            1);
  EXPECT_EQ(see({Detection(kTrafficSign, {410, 95, 22, 22})}), 1);
  EXPECT_EQ(bus.Signs()[0].nSeenNum, 2);
  EXPECT_EQ(see({}), 1);
  EXPECT_EQ(see({}), 0);
}

TEST_F(Matching, ANewGroupOwesNothingToItsSlotsLastOwner) {
  _AD_GROUP& old = AddGroup(kCar);
  old.fLateralSpeed = old.fEvalDist = 3;
  old.nDistFlags = old.nStartState = 1;
  // Emptying the list makes the next group reuse the slot that was just filled with leftovers.
  bus.pInnerPara->nGroupNum = 0;
  const _AD_GROUP& group = AddGroup(kBus);
  EXPECT_EQ(group.fLateralSpeed + group.fEvalDist + group.nDistFlags + group.nStartState, 0);
  EXPECT_EQ(std::tuple(group.nVoteCar, group.nVoteBus, group.nMinWidthMm, group.nMaxHeightMm),
            std::tuple(0, 1, 2000, 3400));
}

TEST_F(Matching, TheClassFollowsTheVotes) {
  // Neighbouring cases mostly bracket the vote at which the class turns: 3 truck votes leave a car
  // of 30 votes as it is, and the fourth turns it, without a majority.
  const struct {
    float distance_m;
    int founded_as, own_votes, then, times, expected;
  } kCases[] = {
      {40, kCar, 30, kTruck, 3, kCar},  {40, kCar, 30, kTruck, 4, kTruck},
      {40, kTruck, 1, kCar, 9, kTruck}, {40, kTruck, 1, kCar, 10, kCar},
      {40, kCar, 30, kVan, 10, kCar},   {40, kCar, 30, kVan, 11, kVan},
      {40, kBus, 3, kVan, 4, kVan},     {8, kCar, 100, kBus, 5, kCar},
      {8, kCar, 100, kBus, 6, kBus},
  };
  for (const auto& c : kCases) {
    _AD_GROUP& group = AddGroup(c.founded_as);
    group.fDistance = c.distance_m;
    // Starts at 1 because founding the group already cast the first vote.
    for (int i = 1; i < c.own_votes; ++i) UpdateGroupType(group, c.founded_as);
    for (int i = 0; i < c.times; ++i) UpdateGroupType(group, c.then);
    EXPECT_EQ(group.nClass, c.expected) << &c - kCases;
  }
}

// The first box is 63 / 35 = 1.8 m wide and passes only with a tail hit; the pedestrians are 0.6 m
// and 0.34 m wide.
TEST_F(Matching, OnlyABoxOfBelievableSizeIsPlausible) {
  // Row 230 is 25.6 m away, where a metre is 35 pixels.
  const struct {
    int object_class;
    Box box;
    bool tail, plausible;
  } kCases[] = {
      {kCar, {288, 175, 63, 55}, true, true},
      {kCar, {288, 175, 63, 55}, false, false},          // Ahead, and no rear face.
      {kCar, {250, 130, 120, 100}, true, false},         // 3.4 m by 2.8 m.
      {kCar, {310, 164, 20, 16}, true, false},           // On the horizon.
      {kPedestrian, {310, 170, 21, 60}, false, true},    //
      {kPedestrian, {315, 170, 12, 60}, false, false},   // A pole.
      {kPedestrian, {280, 160, 80, 198}, false, false},  // Out of nowhere, at the bumper.
  };
  for (const auto& c : kCases) {
    // Clears the previous case's group, as another group can change the verdict.
    bus.pInnerPara->nGroupNum = 0;
    _AD_GROUP& group = AddGroup(c.object_class, c.box);
    group.nTailHitNum = c.tail;
    EXPECT_EQ(judge_reasonable(CurrentFrame(), bus, group), c.plausible) << &c - kCases;
  }
}

TEST_F(Matching, PartOfAReportedVehicleIsNotASecondOne) {
  _AD_GROUP& truck = AddGroup(kTruck, {270, 120, 100, 120});
  _AD_GROUP& load = AddGroup(kCar, {288, 175, 63, 55});
  load.nTailHitNum = 1;
  truck.nHistNum = 10;
  // The car lies wholly inside the truck's box, yet stays plausible until the truck itself is
  // marked reasonable.
  EXPECT_TRUE(judge_reasonable(CurrentFrame(), bus, load));
  truck.bReasonable = true;
  EXPECT_FALSE(judge_reasonable(CurrentFrame(), bus, load));
}

TEST(Lifetime, AnUndetectedObjectIsKeptForAsLongAsItHasEarned) {
  const struct {
    sim::Kind kind;
    double x_m;
    int hits, kept_frames;
  } kCases[] = {
      {sim::Kind::kCar, 0, 1, 0},    {sim::Kind::kCar, 0, 30, 20},  {sim::Kind::kCar, 3.5, 30, 10},
      {sim::Kind::kPerson, 0, 3, 6}, {sim::Kind::kPerson, 3, 3, 3},
  };
  for (const auto& c : kCases) {
    Drive drive(SceneOf(30, {User(c.kind, 40, 30, c.x_m)}));
    drive.Run(c.hits);
    // Starts at -1 because the step that removes the object is counted too: an object gone at the
    // first empty frame gives 0. If the run founded no group, -1 remains and fails the case.
    int kept_frames = -1;
    for (; gQmDataBus.Groups().size() > 0; ++kept_frames) drive.Step({});
    EXPECT_EQ(kept_frames, c.kept_frames) << &c - kCases;
  }
}

}  // namespace
}  // namespace qm::forward::test
