#include "src/lane/lines/line_tracking.h"

#include <gmock/gmock.h>

#include <cmath>
#include <memory>

#include "src/lane/lines/line_order.h"
#include "src/lane/lines/line_score.h"
#include "src/lane/lines/line_type.h"
#include "src/lane/road_output.h"
#include "tests/lane/lane_drive.h"

namespace qm::lane::test {
namespace {

using Offsets = std::array<int, kLaneSlots>;  // mm; 0 for an absent line

// Straight lines, given by their offsets, without the way through the image.
class Lines : public testing::Test {
 protected:
  Lines() {
    frame_.bottom_row_m = 5;
    geometry_->gDaxVpWork = DaxInitialVanishPointParas(CameraOf(frame_.settings, false));
  }

  /// A stripe seen in a frame: its offset, mm, and its heading against the vehicle's axis.
  struct Stripe {
    int offset_mm;
    double heading = 0;
  };

  void See(const std::vector<int>& offsets_mm, int frames = 1) {
    std::vector<Stripe> stripes;
    for (const int offset : offsets_mm) stripes.push_back({offset});
    SeeStripes(stripes, frames);
  }

  void SeeStripes(const std::vector<Stripe>& stripes, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      ++frame_.count;
      frame_.time_ms += StepsMs(1);
      qmInitPtGroup(*table_);
      table_->nGroupCount = 0;
      for (const auto& [offset, heading] : stripes) {
        PointGroup& group = table_->groups[table_->nGroupCount];
        StartGroup(table_->nGroupCount++, false, group);
        group.cShape = Shape::kArc;
        group.dCoef = {static_cast<double>(offset), heading, 0, 0};
        group.extent = {17'000, 7'000, offset, offset};
        for (int y = 350; y > 290; y -= 3) group.ptImg.Push({100, y});
      }
      qmMulTrackLane(frame_, *geometry_, *table_, road_);
    }
  }

  [[nodiscard]] Offsets Tracked() const {
    Offsets offsets{};
    for (int slot = 0; slot < kLaneSlots; ++slot) {
      if (road_.line[slot].present()) offsets[slot] = static_cast<int>(road_.line[slot].c0());
    }
    return offsets;
  }

  Frame frame_{PinholeSettings(1.42)};
  RoadState road_;
  std::unique_ptr<RoadGeometry> geometry_ = std::make_unique<RoadGeometry>();
  std::unique_ptr<GroupTable> table_ = std::make_unique<GroupTable>();
};

TEST_F(Lines, YoungLinesAreForgottenSooner) {
  struct Case {
    int age, missed;
    bool kept;
  };
  for (const Case& c : {Case{4, 3, true}, Case{4, 4, false}, Case{5, 6, true}, Case{5, 7, false}}) {
    road_ = {};
    See({-1700}, c.age);
    See({}, c.missed);
    EXPECT_EQ(road_.left().present(), c.kept) << c.age << " " << c.missed;
  }
}

TEST_F(Lines, AResetRoadTakesTheNextLinesLikeTheFirst) {
  See({-1700, 1800}, 20);
  road_.nWheelLeftCol = 150;
  qmSecondInitRoad(road_, *table_);
  EXPECT_EQ(Tracked(), Offsets{});

  See({-900, 2600});  // Too far from the old lines to continue them.
  EXPECT_EQ(Tracked(), (Offsets{0, -900, 2600, 0}));
  EXPECT_EQ(road_.nPairFrames, 1);
  EXPECT_EQ(road_.fCurveHistory.size(), 1);
  EXPECT_EQ(road_.nWheelLeftCol, 150) << "the calibration stays";
}

// Within 0.6 m of where it was, a young line takes the marking; an established one is held to
// what a drift can do (below).
TEST_F(Lines, ALineDoesNotJump) {
  See({-1700}, 4);
  See({-1050});
  EXPECT_EQ(road_.left().nAge, 4);
  See({-1150});
  EXPECT_EQ(road_.left().nAge, 5);
}

// Between two established lines 3.5 m apart, the line seen says where the other one is: a stripe
// off that place is not taken for the unseen line, which is carried a lane's width from the one
// seen (whose filter moves it part of the way to what was seen), and a lane that shifts as a whole
// is followed.
TEST_F(Lines, AnUnseenLineIsCarriedALanesWidthFromTheOther) {
  const struct {
    const char* what;
    std::vector<int> seen;
    int left_from, left_to;  // mm: where the left line may be after the frame
  } kCases[] = {
      {"a seam 0.55 m inside the right line", {-1750, 1200}, -1750, -1750},
      {"a seam 0.45 m inside the left line", {-1300, 1750}, -1750, -1750},
      {"the lane shifting", {-1650, 1850}, -1749, -1650},
      {"the left line alone, shifted", {-1600}, -1749, -1600},
      {"the right line alone, shifted", {1650}, -1850, -1751},
  };
  for (const auto& c : kCases) {
    road_ = {};
    See({-1750, 1750}, 10);
    See(c.seen);
    const Offsets tracked = Tracked();
    EXPECT_GE(tracked[kMainLeft], c.left_from) << c.what;
    EXPECT_LE(tracked[kMainLeft], c.left_to) << c.what;
    EXPECT_NEAR(tracked[kMainRight] - tracked[kMainLeft], 3500, 1) << c.what;
  }
}

// A stripe that comes inside the lane while the other line is seen where it was is clutter, however
// long its own line's paint has been missing (worn dashes); a stripe that turns across the lane is
// a tar line, not a lane line. A drift at 1 m/s moves both lines alike, and is followed through
// the same gap.
TEST_F(Lines, ClutterInsideTheLaneIsNotTakenForTheLine) {
  frame_.speed_kmh = 60;  // A heading of 0.09 off the lane is more than any drift turns
  const struct {
    const char* what;
    std::vector<std::vector<Stripe>> frames;  // after 10 frames of both lines at -1750, 1750
    int right_from, right_to;                 // mm: where the right line may be after them
  } kCases[] = {
      {"a seam 0.55 m inside the right line, its paint missing for 3 frames",
       {{{-1750}}, {{-1750}}, {{-1750}}, {{-1750}, {1200}}},
       1700,
       1800},
      {"a seam 0.5 m inside, its paint missing for 6 frames",
       {{{-1750}}, {{-1750}}, {{-1750}}, {{-1750}}, {{-1750}}, {{-1750}}, {{-1750}, {1250}}},
       1700,
       1800},
      {"a tar line across the lane where the right line is", {{{-1750}, {1700, 0.3}}}, 1700, 1800},
      {"a drift at 1 m/s, the right paint missing for 3 frames",
       {{{-1630}}, {{-1510}}, {{-1390}}, {{-1270}, {2230}}},
       2100,
       2230},
  };
  for (const auto& c : kCases) {
    road_ = {};
    See({-1750, 1750}, 10);
    for (const std::vector<Stripe>& stripes : c.frames) SeeStripes(stripes);
    const Offsets tracked = Tracked();
    EXPECT_GE(tracked[kMainRight], c.right_from) << c.what;
    EXPECT_LE(tracked[kMainRight], c.right_to) << c.what;
    EXPECT_LT(std::abs(road_.right().dCoef[1]), 0.01) << c.what << ": it runs along the lane";
  }
}

// A drift at 0.5 m/s to the left moves both lines 60 mm to the right in each frame of 0.12 s. Seen
// again after frames without paint, they have moved on over all that time, and their filters keep
// the drift; counted as one step, a move over four frames' time would read as almost 1 m/s.
TEST_F(Lines, KeepTheDriftAcrossFramesWithoutPaint) {
  const auto drift_mps = [](const LaneLine& line) {
    return -line.kf[0].x[1] / static_cast<double>(StepsMs(1));  // mm a step over ms a step
  };
  for (const int unseen : {1, 3, 5}) {
    road_ = {};
    int moved_mm = 0;
    for (int i = 0; i < 10; ++i, moved_mm += 60) See({-1750 + moved_mm, 1750 + moved_mm});
    See({}, unseen);
    moved_mm += 60 * unseen;
    See({-1750 + moved_mm, 1750 + moved_mm});
    EXPECT_NEAR(drift_mps(road_.left()), -0.5, 0.03) << unseen << " frames unseen";
    EXPECT_NEAR(drift_mps(road_.right()), -0.5, 0.03) << unseen << " frames unseen";
    EXPECT_NEAR(road_.left().c0(), -1750 + moved_mm, 10) << unseen << " frames unseen";
  }
}

// A line whose partner is gone has only its own track to go by: a stripe that would move it
// faster than a drift of 1 m/s can (0.3 m in one frame, and 0.12 m more for each frame without its
// paint) is clutter, and a drift at 1 m/s is followed, through frames without paint too.
TEST_F(Lines, ALineAloneIsNotWalkedInByClutter) {
  const struct {
    const char* what;
    std::vector<int> unseen_then_seen;  // mm: where the left line's paint is after 10 frames
    int left_from, left_to;             // mm: where the left line may be after them
  } kCases[] = {
      {"a seam 0.6 m inside", {-1150}, -1800, -1700},
      {"a seam 0.5 m inside after a frame without paint", {0, -1250}, -1800, -1700},
      {"a drift at 1 m/s", {-1630, -1510, -1390}, -1460, -1390},
      {"a drift at 1 m/s through 3 frames without paint", {0, 0, 0, -1270}, -1330, -1270},
  };
  for (const auto& c : kCases) {
    road_ = {};
    See({-1750}, 10);
    for (const int offset_mm : c.unseen_then_seen) {
      See(offset_mm == 0 ? std::vector<int>{} : std::vector<int>{offset_mm});
    }
    EXPECT_GE(road_.left().c0(), c.left_from) << c.what;
    EXPECT_LE(road_.left().c0(), c.left_to) << c.what;
  }
}

TEST_F(Lines, StartsWithTheInnerLinesAndOnlyAsALaneOfPlausibleWidth) {
  const std::pair<std::vector<int>, Offsets> cases[] = {
      {{-750, 750}, {0, -750, 750, 0}},
      {{-750, 749}, {}},
      {{-2800, 2800}, {}},
      {{-3400, -1400, 3000, 1500}, {-3400, -1400, 1500, 3000}},
  };
  for (const auto& [seen, tracked] : cases) {
    road_ = {};
    See(seen);
    EXPECT_EQ(Tracked(), tracked);
  }
}

// It takes 1.2 s, ten frames of 0.12 s, with no more than 0.36 s without the marking.
TEST_F(Lines, ANewMarkingInsideTheLaneTakesOverInItsTenthFrame) {
  const Offsets before{0, -2400, 1500, 0}, after{-2400, -1400, 1500, 0};
  See({-2400, 1500}, 10);
  See({-2400, -1400, 1500}, 9);
  EXPECT_EQ(Tracked(), before);
  See({-2400, -1400, 1500});
  EXPECT_EQ(Tracked(), after);

  // A seam seen for five frames at a time, and again after 0.48 s, never takes over.
  road_ = {};
  See({-2400, 1500}, 10);
  for (int i = 0; i < 4; ++i) {
    See({-2400, -1400, 1500}, 5);
    See({-2400, 1500}, 4);
  }
  EXPECT_EQ(Tracked(), before);
  // Gaps of 0.36 s leave it dividing the lane.
  road_ = {};
  See({-2400, 1500}, 10);
  for (int i = 0; i < 2; ++i) {
    See({-2400, -1400, 1500}, 5);
    See({-2400, 1500}, 3);
  }
  EXPECT_EQ(Tracked(), after);
}

TEST_F(Lines, AreReslottedByTheirPlaces) {
  const std::pair<Offsets, Offsets> cases[] = {
      {{0, 200, 0, 0}, {0, 0, 200, 0}},
      {{-3300, 200, 0, 0}, {0, -3300, 200, 0}},
      {{0, 200, 3700, 0}, {0, 200, 3700, 0}},
      {{-4400, 200, 0, 0}, {-4400, 200, 0, 0}},
      {{-3300, 200, 3700, 0}, {0, -3300, 200, 3700}},
      {{-1000, 200, 3700, 0}, {-1000, 200, 3700, 0}},
      {{0, -3700, -200, 3300}, {-3700, -200, 3300, 0}},
      {{-7200, -3700, -200, 0}, {-3700, -200, 0, 0}},
      {{0, 200, 3700, 7200}, {0, 0, 200, 3700}},
      {{-3300, 200, 3700, 7200}, {0, -3300, 200, 3700}},
      {{100, 2000, 5000, 8000}, {0, 0, 100, 2000}},
      {{-7200, -3700, -200, 3300}, {-3700, -200, 3300, 0}},
      {{-8000, -5000, -2000, -100}, {-2000, -100, 0, 0}},
  };
  for (const auto& [before, after] : cases) {
    road_ = {};
    for (const LaneSlot slot : {kOuterLeft, kMainLeft, kMainRight, kOuterRight}) {
      LaneLine line;
      line.dCoef[0] = line.kf[0].x[0] = static_cast<float>(before[slot]);
      if (before[slot] != 0) PlaceLine(line, slot, road_);
    }
    qmDaxChangeLaneOrder(frame_, *geometry_, road_);
    EXPECT_EQ(Tracked(), after) << testing::PrintToString(before);
  }
}

TEST_F(Lines, ScoreByTheRoadTheyCover) {
  See({-1700, 1700}, 4);
  QmAnalysisLaneScore(frame_, false, road_);
  EXPECT_EQ(road_.left().fScore, 0.5f);
  EXPECT_EQ(road_.right().fScore, 0.05f);

  See({-1700, 1700});  // Both 10 m long, from 5 m ahead of the vehicle.
  road_.line[kMainRight].extent.nMaxY = 37'000;
  QmAnalysisLaneScore(frame_, false, road_);
  EXPECT_FLOAT_EQ(road_.left().fScore, (0.6f + 1) / 2);
  EXPECT_FLOAT_EQ(road_.right().fScore, (0.6f + 1) / 2);
}

TEST_F(Lines, DashesBesideASolidLineGiveACombinedType) {
  frame_.speed_kmh = 54;
  for (const bool on_left : {true, false}) {
    road_ = {};
    for (int i = 0; i < 40; ++i) {
      See({-1700});
      const int dash = i % 8 < 4 ? 14 : 0;
      Planes planes;
      for (int row = 0; row < kSegPlaneHeight; ++row) {
        Fill(planes.lane, row, 36 - (on_left ? dash : 0), 44 + (on_left ? 0 : dash));
      }
      QmAnalysisLaneType(frame_, planes.Pointers(), road_);
    }
    EXPECT_EQ(static_cast<int>(road_.left().nType), on_left ? 23 : 24);
  }
}

TEST_F(Lines, VelocityWaitsForBothLinesToAgree) {
  See({-1700, 1700});
  const auto velocities = [&](float left_mm, float right_mm) {
    road_.cVeloCounter = 0;
    road_.line[kMainLeft].kf[0].x[1] = left_mm;
    road_.line[kMainRight].kf[0].x[1] = right_mm;
    return std::vector<float>{QmGetLaneVelo(frame_, road_), QmGetLaneVelo(frame_, road_),
                              QmGetLaneVelo(frame_, road_), QmGetLaneVelo(frame_, road_)};
  };
  using ::testing::ElementsAre;
  EXPECT_THAT(velocities(-60, -30), ElementsAre(0, 0, 0.5f, 0.5f));
  EXPECT_THAT(velocities(-60, 30), ElementsAre(0, 0, 0, 0));
  EXPECT_THAT(velocities(-5, -5), ElementsAre(0, 0, 0, 0));
  frame_.main_lane = true;
  road_.line[kMainLeft].nType = LineType::kDashedOnRight;
  EXPECT_THAT(velocities(-60, -30), ElementsAre(0, 0.25f, 0.25f, 0.25f));
}

// Both lines must show the drift in the same frames: a frame that shows only one of them starts
// the count again, as the other is carried on beside it and moves as it does.
TEST_F(Lines, VelocityAgreesOnlyOverFramesThatShowBothLines) {
  int moved_mm = 0;
  const auto see = [&](bool left, bool right) {
    moved_mm += 120;  // a drift of 1 m/s to the left
    std::vector<int> seen;
    if (left) seen.push_back(-1750 + moved_mm);
    if (right) seen.push_back(1750 + moved_mm);
    See(seen);
    return QmGetLaneVelo(frame_, road_);
  };
  for (int i = 0; i < 10; ++i) see(true, true);
  EXPECT_NEAR(see(true, true), -1, 0.05);
  EXPECT_EQ(see(true, false), 0);
  EXPECT_EQ(see(true, true), 0);
  EXPECT_EQ(see(true, true), 0);
  EXPECT_NEAR(see(true, true), -1, 0.05);
}

}  // namespace
}  // namespace qm::lane::test
