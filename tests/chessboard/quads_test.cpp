// Linking, trimming, labelling and ordering, on squares laid out by hand.

#include <gtest/gtest.h>

#include "src/chessboard/lattice.h"
#include "src/chessboard/quad_linking.h"
#include "src/chessboard/row_walk.h"
#include "src/chessboard/utility.h"

namespace qm::chessboard {
namespace {

using Points = std::vector<cv::Point2f>;

constexpr float kPitch = 20;
const cv::Size kPattern(4, 3);
const cv::Size kImage(2000, 2000);
// A large dark patch that touches the board's first square.
const QuadOutline kStray = {{{-99, -99}, {-1, -99}, {-1, -1}, {-99, -1}}};

/// The square at a place of the lattice, shrunk by `inset` all round.
QuadOutline Square(float column, float row, float inset = 1) {
  // With the default inset, the square at (0, 0) spans 1 to 19 and its diagonal neighbour begins
  // at 21, so facing corners are 2 pixels apart on both axes.
  const float left = column * kPitch + inset, right = (column + 1) * kPitch - inset;
  const float top = row * kPitch + inset, bottom = (row + 1) * kPitch - inset;
  return {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
}

/// The dark squares of a board whose first square is at (0, 0). Each outline starts `turn` corners
/// on, which turns the labels.
QuadList DarkSquares(cv::Size pattern, int turn = 0) {
  QuadList quads;
  // A pattern counts inner corners, so there is one more square than that each way, hence the
  // inclusive bounds. The start at row % 2 gives 3 + 2 + 3 + 2 = 10 dark squares for 4 by 3.
  for (int row = 0; row <= pattern.height; ++row) {
    for (int column = row % 2; column <= pattern.width; column += 2) {
      QuadOutline outline = Square(column, row);
      std::rotate(outline.begin(), outline.begin() + turn, outline.end());
      quads.emplace_back(outline);
    }
  }
  return quads;
}

Points InnerCorners(cv::Size pattern) {
  Points corners;
  for (int row = 1; row <= pattern.height; ++row) {
    for (int column = 1; column <= pattern.width; ++column) {
      // The point is the middle of the gap between facing corners, as 20 is between 19 and 21.
      corners.emplace_back(column * kPitch, row * kPitch);
    }
  }
  return corners;
}

QuadGroup Linked(QuadList& quads) {
  findQuadNeighbors(quads, 0);
  return findConnectedQuads(quads, 0);
}

TEST(QuadLinking, MatchesOnlyCornersThatFaceEachOtherAcrossAGap) {
  const ChessboardQuad quad(Square(0, 0));
  EXPECT_TRUE(matchCorners(quad, 2, ChessboardQuad(Square(1, 1)), 0));
  EXPECT_FALSE(LieDiagonally(quad, 2, ChessboardQuad(Square(1, 1)), 1));
  EXPECT_FALSE(LieDiagonally(quad, 2, ChessboardQuad(Square(1, 0)), 3));
  // Grown by 1, this square has its top left corner at (19, 19), the very point of corner 2 of
  // `quad`: the direction fits, but there is no gap.
  const ChessboardQuad touching(Square(1, 1, -1));
  EXPECT_TRUE(LieDiagonally(quad, 2, touching, 0));
  EXPECT_FALSE(matchCorners(quad, 2, touching, 0));
}

TEST(QuadLinking, SpansWiderGapsAtHigherDilation) {
  // Sides of 6 and a gap of 14 each way: 392 against 36 + 338 at level 5 and 36 + 450 at level 6.
  for (const int level : {5, 6}) {
    QuadList quads;
    quads.emplace_back(Square(0, 0, 7));
    quads.emplace_back(Square(1, 1, 7));
    findQuadNeighbors(quads, level);
    // The squared distance 14 * 14 * 2 = 392 exceeds 374 at level 5 but not 486 at level 6. A pair
    // left unlinked gives an empty group.
    EXPECT_EQ(findConnectedQuads(quads, 0).size(), level == 6 ? 2u : 0u);
  }
}

TEST(Lattice, ReadsLikeTextHoweverTheLabelsRunAndDropsAStraySquare) {
  for (int turn = 0; turn < kQuadCorners; ++turn) {
    QuadList quads = DarkSquares(kPattern, turn);
    // The stray's corner (-1, -1) faces (1, 1) of the first square, so it can link into the group;
    // cleaning has to cut that back to the board's 10 quads before they are labelled.
    quads.emplace_front(kStray);
    QuadGroup group = Linked(quads);
    cleanFoundConnectedQuads(group, kPattern);
    labelQuadGroup(group, kPattern, /*firstRun=*/true);
    Points corners;
    EXPECT_TRUE(checkQuadGroup(group, corners, kPattern, kImage));
    EXPECT_EQ(corners, InnerCorners(kPattern)) << turn;
    // The last corner lies at (80, 60).
    EXPECT_TRUE(checkQuadGroup(group, corners, kPattern, {85, 65}));
    // A margin of 5 pixels right of the last corner is enough, 4 is not.
    EXPECT_FALSE(checkQuadGroup(group, corners, kPattern, {84, 65}));
  }
}

TEST(Lattice, GrowsIntoItsGapsOnlyAndRefusesThreeQuadsAtOneCorner) {
  QuadRun run{DarkSquares(kPattern), {}, 0};
  // This takes away the square at (3, 3), and with it the inner corners (60, 60) and (80, 60),
  // which need a dark square on both sides.
  run.quads.pop_back();
  run.group = Linked(run.quads);
  labelQuadGroup(run.group, kPattern, /*firstRun=*/true);
  Points corners;
  EXPECT_FALSE(checkQuadGroup(run.group, corners, kPattern, kImage));

  QuadList spares = DarkSquares({6, 5});
  // A group labelled as a first run cannot be grown yet. After relabelling, just one spare fits,
  // the one for the empty place.
  EXPECT_EQ(augmentBestRun(spares, 0, run), -1);
  labelQuadGroup(run.group, kPattern, /*firstRun=*/false);
  EXPECT_EQ(augmentBestRun(spares, 0, run), 1);
  EXPECT_TRUE(checkQuadGroup(run.group, corners, kPattern, kImage));
  EXPECT_EQ(corners, InnerCorners(kPattern));

  // An inner corner lies between two dark squares, so a repeated quad puts a third at its corners.
  run.group.push_back(run.group.back());
  EXPECT_FALSE(ReadInnerLattice(run.group, kPattern).consistent);
}

TEST(Lattice, MonotonyCatchesSwappedAndCoincidentCorners) {
  EXPECT_TRUE(icvCheckBoardMonotony(InnerCorners(kPattern), kPattern));
  Points swapped_in_row = InnerCorners(kPattern);
  std::swap(swapped_in_row[5], swapped_in_row[6]);
  Points swapped_rows = InnerCorners(kPattern);
  // Swapping whole rows leaves the points within a row in order, so this shows only down the
  // columns.
  std::swap_ranges(swapped_rows.begin(), swapped_rows.begin() + 4, swapped_rows.begin() + 4);
  for (const Points& corners : {swapped_in_row, swapped_rows, Points(12)}) {
    EXPECT_FALSE(icvCheckBoardMonotony(corners, kPattern));
  }
}

TEST(RowWalk, DropsAStraySquareAndGivesUpOnRowsOfFiftyCorners) {
  for (const cv::Size pattern : {kPattern, cv::Size(49, 4), cv::Size(51, 4)}) {
    QuadList quads = DarkSquares(pattern);
    quads.emplace_front(kStray);
    findQuadNeighbors(quads, 0);
    Points corners;
    EXPECT_EQ(OrderFirstBoard(quads, pattern, corners), pattern.width < 50) << pattern;
    const Points truth = pattern.width < 50 ? InnerCorners(pattern) : Points();
    // The order is not compared here. Passing both ends also compares lengths, so a refused board
    // must leave `corners` empty.
    EXPECT_TRUE(std::is_permutation(corners.begin(), corners.end(), truth.begin(), truth.end()));
  }
}

TEST(Utility, SegmentsCrossWhenTheyShareAPoint) {
  // The products reach 1e10, beyond 32 bits.
  EXPECT_TRUE(IsLinesCross({0, 0}, {100000, 100000}, {0, 100000}, {100000, 0}));
  EXPECT_TRUE(IsLinesCross({0, 0}, {4, 4}, {2, 2}, {9, 0}));
  EXPECT_FALSE(IsLinesCross({0, 0}, {4, 4}, {3, 2}, {9, 0}));
  EXPECT_FALSE(IsLinesCross({0, 0}, {4, 4}, {5, 5}, {9, 9}));
}

TEST(Utility, ReplacesAndCountsElements) {
  cv::Mat matrix = (cv::Mat1b(2, 2) << 1, 2, 1, 3);
  cvReplace(matrix, 1, 3);
  EXPECT_EQ(cvCount(matrix, 3), 3);
  EXPECT_FALSE(cvFind(matrix, 1));
  EXPECT_TRUE(cvFind(matrix, 2));
}

}  // namespace
}  // namespace qm::chessboard
