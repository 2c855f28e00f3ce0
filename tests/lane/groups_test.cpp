#include <gmock/gmock.h>

#include <memory>

#include "src/lane/groups/arc_groups.h"
#include "src/lane/groups/fit_aids.h"
#include "src/lane/groups/ground_groups.h"
#include "src/lane/groups/group_fit.h"
#include "src/lane/groups/group_joining.h"
#include "src/lane/groups/slot_selection.h"
#include "tests/lane/lane_drive.h"

namespace qm::lane::test {
namespace {

// `count` points from `first` on, `step` apart.
PointList Row(_QM_POINT first, _QM_POINT step, int count) {
  PointList points;
  for (int i = 0; i < count; ++i) points.Push({first.x + i * step.x, first.y + i * step.y});
  return points;
}

class Groups : public testing::Test {
 protected:
  Groups() { table_->nGroupCount = GroupTable::kFirstGenerated; }

  PointGroup& Add(const PointList& ground, bool curb = false) {
    PointGroup& group = table_->groups[table_->nGroupCount];
    StartGroup(table_->nGroupCount++, curb, group);
    group.ptWorld = group.ptImg = ground;
    for (const _QM_POINT point : ground) group.extent.Include(point);
    return group;
  }

  Frame frame_{PinholeSettings(1.42)};
  RoadState road_;
  std::unique_ptr<GroupTable> table_ = std::make_unique<GroupTable>();
};

TEST_F(Groups, JoinsDashesThatContinueEachOther) {
  struct Case {
    const char* what;
    _QM_POINT start, step;
    bool curb, joined;
  };
  const Case cases[] = {
      {"in line", {1200, 25'000}, {0, 500}, false, true},
      {"offset", {1800, 25'000}, {0, 500}, false, false},
      {"a curb in line", {1000, 25'000}, {0, 500}, true, false},
      {"round a bend", {1500, 25'000}, {35, 500}, false, true},
      {"side by side", {1700, 10'000}, {0, 500}, false, false},
  };
  for (const Case& c : cases) {
    qmInitPtGroup(*table_);
    const PointGroup& first = Add(Row({1000, 10'000}, {0, 500}, 10));
    Add(Row(c.start, c.step, 10), c.curb);
    qmConnectBestGroup(road_, *table_);
    EXPECT_EQ(first.ptWorld.size(), c.joined ? 20 : 10) << c.what;
  }
}

TEST_F(Groups, JoiningStopsAtTheListsCapacity) {
  const PointGroup& first = Add(Row({1000, 5'000}, {0, 100}, 200));
  Add(Row({1000, 30'000}, {0, 100}, 200));
  qmConnectBestGroup(road_, *table_);
  EXPECT_EQ(first.ptImg.size(), 256);
  EXPECT_EQ(first.extent.nMaxY, 49'900);

  const auto slots = std::make_unique<LanePointArray>();
  table_->groups[0].ptArc = Row({300, 350}, {0, -5}, 20);
  for (const int slot : {3, 5, 7}) (*slots)[slot].points = Row({295 + slot, 350}, {0, -1}, 100);
  (*slots)[9].points = Row({320, 350}, {0, -1}, 100);
  QmConnectOptimizationPt(*table_, 180, *slots);
  EXPECT_EQ((*slots)[3].points.size(), 256);
  EXPECT_TRUE((*slots)[5].points.empty());
  EXPECT_EQ((*slots)[9].points.size(), 100);
}

TEST_F(Groups, DropsShortGroupsAndTightCurves) {
  struct Case {
    int points;  // A metre apart: the spread is n (n^2 - 1) / 12.
    double radius_m;
    bool kept;
  };
  for (const Case& c : {Case{10, 1e9, false}, Case{11, 1e9, true}, Case{14, 60, false},
                        Case{16, -60, true}, Case{30, -45, false}}) {
    PointGroup& group = Add(Row({1000, 8'000}, {0, 1000}, c.points));
    group.dCoef[2] = 0.5 / c.radius_m / 1000;
    QmAnalysisGroupReasonable(frame_, road_.earlier, *table_);
    EXPECT_EQ(group.in_use(), c.kept) << c.points << " points, radius " << c.radius_m;
  }
}

// Over short dashes at a speed at which each frame shows paint where the one before showed a gap,
// a frame's piece of a line is too short alone; with the earlier frame's paint on its curve, moved
// by the vehicle's travel, it is a line. Paint that lies where the piece's own does adds nothing,
// and so does a frame before that showed the line long enough alone: it is followed from there.
TEST_F(Groups, CountsTheFrameBeforesPaintAlongAShortGroup) {
  // Six points a metre apart from 12 m: a spread of 17.5 m^2, short of 100. The frame before, at
  // 90 km/h 0.12 s earlier (3 m of travel), saw three points at 8.5-10.5 m and three at 22.5-24.5,
  // now 5.5-7.5 and 19.5-21.5 m: the twelve points' spread is 318.75 m^2.
  const PointList gaps_before = [] {
    PointList points = Row({1000, 8'500}, {0, 1000}, 3);
    points.Append(Row({1000, 22'500}, {0, 1000}, 3));
    return points;
  }();
  const struct {
    const char* what;
    PointList earlier;
    int64_t earlier_ms;
    float speed_kmh;
    bool long_alone;
    bool kept;
  } kCases[] = {
      {"paint in the gaps", gaps_before, 880, 90, false, true},
      {"a late frame", gaps_before, 780, 90, false, true},
      {"seen alone before", gaps_before, 880, 90, true, false},
      {"standing still", gaps_before, 880, 0, false, false},
      {"the same stripe", Row({1000, 15'000}, {0, 1000}, 6), 880, 90, false, false},
      {"beside the curve", Row({1500, 8'500}, {0, 1000}, 3), 880, 90, false, false},
      {"no frame just before", gaps_before, 600, 90, false, false},
      {"a clock gone back", gaps_before, 1200, 90, false, false},
  };
  for (const auto& c : kCases) {
    qmInitPtGroup(*table_);
    PointGroup& group = Add(Row({1000, 12'000}, {0, 1000}, 6));
    group.dCoef = {1000, 0, 0, 0};
    road_.earlier = {};
    road_.earlier.points.Append(c.earlier);
    if (c.long_alone) road_.earlier.long_alone.Append(c.earlier);
    road_.earlier.time_ms = c.earlier_ms;
    frame_.time_ms = 1000;
    frame_.speed_kmh = c.speed_kmh;
    QmAnalysisGroupReasonable(frame_, road_.earlier, *table_);
    EXPECT_EQ(group.in_use(), c.kept) << c.what;
    // This frame's points are what the next frame pools; the piece was not long enough alone.
    EXPECT_EQ(road_.earlier.points.size(), 6) << c.what;
    EXPECT_TRUE(road_.earlier.long_alone.empty()) << c.what;
    EXPECT_EQ(road_.earlier.time_ms, 1000) << c.what;
  }
}

TEST_F(Groups, DropsPointsOnAndAboveTheHorizon) {
  const auto geometry = std::make_unique<RoadGeometry>();
  geometry->gDaxVpWork = DaxInitialVanishPointParas(CameraOf(frame_.settings, false));
  PointGroup& group = Add(Row({330, 280}, {0, -50}, 5));
  QmCalPointWorldDist(*geometry, *table_);
  ASSERT_EQ(group.ptWorld.size(), 2);
  EXPECT_NEAR(group.ptWorld[0].x, 142, 1);
  EXPECT_NEAR(group.ptWorld[0].y, 1420 * kFocalPx / 200, 1);
}

TEST_F(Groups, SamplesArcsOfAnyCurvature) {
  const auto geometry = std::make_unique<RoadGeometry>();
  geometry->g_nArcCircleSuccessFlag = true;
  geometry->gDaxArcFitWork.car_rotation = DaxUpDateCarRotation(0);
  const auto selected = std::make_unique<SelectedSlots>();
  selected->Push({Row({400, 300}, {-1, -1}, 10)});
  table_->nGroupCount = 1;
  for (const float curvature : {0.0f, 1e-10f, -2e-7f, 0.001f, -0.001f}) {
    geometry->gDaxArcFitWork.result.curvature = curvature;
    geometry->gDaxArcFitWork.result.offsets.Push(1.5f);
    QmCalArcPoint(*geometry, *selected, *table_);
    const _QM_POINT at_50_m = table_->groups[0].ptWorld[10];
    EXPECT_NEAR(at_50_m.x, 1500 + curvature * 50 * 50 / 2 * 1000, 4) << curvature;
    EXPECT_NEAR(at_50_m.y, 50'000, 25) << curvature;
  }
}

TEST_F(Groups, FitsACubicAndRestrainsItOnceThePairHasLasted) {
  PointList ground;
  for (int y = 5; y <= 10; ++y) ground.Push({1500 + 20 * y + 2 * y * y + y * y * y, 1000 * y});
  PointGroup& group = Add(ground);
  road_.nPairFrames = 6;
  QmLSFitGroup(frame_, road_, true, group);
  const LaneCurve truth{1500, 0.02, 2e-6, 1e-9};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(group.dCoef[k] / truth[k], 1, 1e-5) << k;

  road_.nPairFrames = 7;  // Now the offset is held to that of the nearest point.
  QmLSFitGroup(frame_, road_, true, group);
  EXPECT_NEAR(group.dCoef[0], ground.front().x, 60);

  group.ptWorld = Row({1000, 8'000}, {0, 1000}, 5);  // Too few: the continued line's curve.
  group.kfCopy[0].x[0] = 1234;
  QmLSFitGroup(frame_, road_, true, group);
  EXPECT_EQ(group.dCoef, (LaneCurve{1234, 0, 0, 0}));
}

TEST_F(Groups, SelectsOnlyPiecesThatLookLikeLaneLines) {
  struct Case {
    _QM_POINT first, step;
    int count, selected_points;
  };
  const Case cases[] = {
      {{200, 200}, {2, -3}, 14, 15},  {{200, 180}, {2, -3}, 14, 0},   // short, near or far
      {{200, 300}, {11, -3}, 20, 21}, {{200, 300}, {12, -3}, 20, 0},  // too flat
      {{200, 300}, {0, -3}, 11, 12},  {{200, 300}, {0, -3}, 10, 0},   // under 30 pixels
      {{200, 350}, {1, -2}, 41, 22},  {{200, 350}, {1, -2}, 61, 22},  // thinned out
  };
  const auto points = std::make_unique<PlanePoints>();
  const auto selected = std::make_unique<SelectedSlots>();
  for (const Case& c : cases) {
    points->g_VanishPointArray[4].points = Row(c.first, c.step, c.count);
    SelectSlots(frame_, road_, *points, *selected);
    EXPECT_EQ(selected->empty() ? 0 : selected->front().points.size(), c.selected_points)
        << "case " << &c - cases;
  }
}

TEST(FitAids, SmoothASeriesAndExtendAnImageLine) {
  float values[30];
  for (int i = 0; i < 30; ++i) values[i] = static_cast<float>(0.1 * i * i + (i % 2 == 0 ? 1 : -1));
  EXPECT_NEAR(QmFilterCoffData(values, 30), 84.1, 0.2);
  EXPECT_EQ(QmFilterCoffData(values, 29), values[28]);

  LaneLine line;
  line.ptImg = Row({200, 300}, {4, -2}, 20);
  EXPECT_NEAR(qmDaxFitIpmLine(line.ptImg.begin(), 20).angle_deg, -63.43, 0.01);
  QmGetSrcLaneBottomPoint(line);
  EXPECT_NEAR(line.ptNearImg.x, 200 - 2 * 59, 1);
}

TEST(FitAids, SortARangeWithBothItsEnds) {
  float values[] = {9, 3, 2, 1, 0};
  QmQuickSort(values, 3, 1);
  QmQuickSort(values, 1, 3);
  EXPECT_THAT(values, testing::ElementsAre(9, 1, 2, 3, 0));
}

}  // namespace
}  // namespace qm::lane::test
