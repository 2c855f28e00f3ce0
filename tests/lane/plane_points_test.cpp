/*
 * Draws runs of pixels into segmentation planes and checks which rows come back as points, in
 * which slot and at which coordinates. A test fills the fixture's planes, adjusts its frame, calls
 * Segment and reads the slots, and a second Segment in the same test replaces the points of the
 * first. The crossing detector and the noise filter are called directly, without the fixture.
 */
#include "src/lane/points/plane_points.h"

#include <gmock/gmock.h>

#include <memory>

#include "tests/lane/lane_drive.h"

namespace qm::lane::test {
namespace {

using ::testing::ElementsAre;

void FillRows(Plane& plane, int top, int bottom, int first, int last) {
  for (int row = top; row <= bottom; ++row) Fill(plane, row, first, last);
}

std::vector<int> Sizes(const LanePointArray& slots) {
  std::vector<int> sizes;
  for (const PointSlot& slot : slots) {
    if (!slot.points.empty()) sizes.push_back(slot.points.size());
  }
  return sizes;
}

class PlanePointsTest : public testing::Test {
 protected:
  int Segment() { return qmSegmentImgPoints(planes_.Pointers(), frame_, *work_, points_); }

  Planes planes_;
  Frame frame_{PinholeSettings(1.42)};
  std::unique_ptr<PlaneWork> work_ = std::make_unique<PlaneWork>();
  PlanePoints points_;
  const LanePointArray& markings_ = points_.g_VanishPointArray;
};

TEST(Zebra, NeedsThreeRowsCoveredByMoreThanAQuarter) {
  struct Case {
    int top, bottom, width, row;
  };
  // A width of 65 is just over a quarter of the 256 columns and 64 is exactly a quarter, which
  // gives 0. Rows 2 to 4 count as a crossing, but rows 0 to 3 do not, although four rows are
  // covered.
  for (const Case& c : {Case{98, 100, 65, 100}, Case{98, 100, 64, 0}, Case{99, 100, 200, 0},
                        Case{2, 4, 65, 4}, Case{0, 3, 65, 0}, Case{60, 127, 65, 127}}) {
    Plane plane{};
    FillRows(plane, c.top, c.bottom, 10, 9 + c.width);
    EXPECT_EQ(QmProcessZebra(plane.data()), c.row) << c.top << " " << c.width;
  }
}

TEST_F(PlanePointsTest, BridgesAHoleOnlyInNearRows) {
  for (const int top : {60, 100}) {  // A ring, three rows of which are two runs.
    FillRows(planes_.lane, top, top + 4, 40, 60);
    for (int row = top + 1; row < top + 4; ++row) {
      std::fill_n(PlaneRow(planes_.lane.data(), row) + 43, 15, 0);
    }
  }
  frame_.curved = true;
  Segment();
  // The far ring has two whole rows and three rows of two runs, so 2 + 3 * 2 = 8 points. The near
  // ring gives one point a row, at column 50, which is x = 125.
  EXPECT_THAT(Sizes(markings_), ElementsAre(8, 5));
  EXPECT_EQ(markings_[1].points.front().y, 292);  // Row 104.
  for (const _QM_POINT point : markings_[1].points) EXPECT_EQ(point.x, 125);
}

TEST_F(PlanePointsTest, CutsAForkIntoTwoPiecesAndKeepsTheInnerBranchWhole) {
  FillRows(planes_.lane, 100, 120, 50, 60);  // The stem.
  FillRows(planes_.lane, 80, 99, 50, 52);
  FillRows(planes_.lane, 80, 99, 58, 60);
  frame_.curved = true;
  Segment();
  // The right branch keeps its 20 rows and the stem's 21; the left one loses 5 of its 20 to the
  // cut, which is made in the plane itself.
  EXPECT_THAT(Sizes(markings_), ElementsAre(15, 41));
  EXPECT_EQ(markings_[1].points.back().x, 147);  // Column 59.
  EXPECT_EQ(PlaneRow(planes_.lane.data(), 97)[51], 0);
}

TEST_F(PlanePointsTest, IgnoresComponentsBeyondTheSlots) {
  for (int i = 0; i < 330; ++i)
    Fill(planes_.lane, 2 + 2 * (i / 60), 2 + 4 * (i % 60), 2 + 4 * (i % 60));
  FillRows(planes_.lane, 125, 127, 250, 255);  // The look-ahead would leave the plane here.
  Segment();
  EXPECT_EQ(Sizes(markings_), std::vector<int>(63, 1));
}

TEST_F(PlanePointsTest, MasksCurbsAboveTheHorizonAndACrossingWithoutTouchingThePlane) {
  FillRows(planes_.curb, 0, 127, 200, 202);
  const Plane curb = planes_.curb;
  EXPECT_EQ(Segment(), 0);
  EXPECT_THAT(Sizes(points_.g_VanishPointArrayCurb), ElementsAre(126 - 53 + 1));

  FillRows(planes_.zebra, 95, 100, 0, 255);
  EXPECT_EQ(Segment(), 100);
  EXPECT_THAT(Sizes(points_.g_VanishPointArrayCurb), ElementsAre(126 - 100 + 1));
  EXPECT_EQ(planes_.curb, curb);
}

TEST_F(PlanePointsTest, LeavesOutFarRowsInMainLaneMode) {
  FillRows(planes_.lane, 30, 60, 100, 101);
  frame_.main_lane = true;
  Segment();
  EXPECT_THAT(Sizes(markings_), ElementsAre(60 - 52 + 1));
}

TEST(NoiseFilter, DropsBothEndsOfANearJumpInALongPiece) {
  struct Case {
    int points, first_y, kept;
  };
  for (const Case& c : {Case{12, 350, 10}, Case{12, 260, 12}, Case{7, 350, 7}}) {
    const auto slots = std::make_unique<LanePointArray>();
    PointList& points = slots->front().points;
    // From 350 the jump runs from (103, 341) to (116, 338), and those two points go.
    for (int i = 0; i < c.points; ++i) points.Push({100 + i + (i > 3 ? 12 : 0), c.first_y - 3 * i});
    QmFilterNoisePoint(*slots);
    EXPECT_EQ(points.size(), c.kept) << c.points << " from " << c.first_y;
  }
}

}  // namespace
}  // namespace qm::lane::test
