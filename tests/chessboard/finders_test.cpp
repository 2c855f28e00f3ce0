// The four finders on rendered boards, against the corners of the geometry that was rendered.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgproc.hpp>

#include "platform/files.h"
#include "src/chessboard/chess_finder.h"
#include "src/chessboard/chessboard.h"
#include "src/chessboard/corner_guess_finder.h"
#include "src/chessboard/fast_check.h"
#include "src/chessboard/lattice.h"
#include "src/chessboard/multi_dilation_finder.h"

namespace qm::chessboard {
namespace {

using camera_model::Chessboard;
using Points = std::vector<cv::Point2f>;

// Width and height divide evenly by 2 and 16, as the half-size and blocky test pictures need.
const cv::Size kImage(400, 320);
// Counts inner corners, not squares: 4 x 3 corners are a board of 5 x 4 squares.
const cv::Size kPattern(4, 3);
constexpr double kDark = 20;
constexpr double kLight = 230;
// Bound for corners as a finder returns them, before any subpixel refinement.
constexpr double kCoarsePx = 4;

/// A board in mild perspective, turned about the image's centre; its first square is dark.
class Board {
 public:
  explicit Board(cv::Size pattern, double turn_deg = 0) : pattern_(pattern) {
    // One square more than corners each way. Board coordinates count squares, so the outline runs
    // from 0 to this size and the inner corners lie on whole numbers.
    const cv::Size2f squares = pattern + cv::Size(1, 1);
    const Points flat = {
        {0, 0}, {squares.width, 0}, {squares.width, squares.height}, {0, squares.height}};
    // Given in the same order as `flat`, clockwise from the top left, since the transform pairs
    // the points by index.
    Points seen = {{108, 78}, {296, 82}, {312, 240}, {90, 236}};
    cv::transform(seen, seen, cv::getRotationMatrix2D({200, 160}, turn_deg, 1));
    to_image_ = cv::getPerspectiveTransform(flat, seen);
  }

  // Takes fractions and places off the board too, which tests use to paint over a chosen part of a
  // square.
  [[nodiscard]] cv::Point2f At(double column, double row) const {
    const cv::Vec3d p = to_image_ * cv::Vec3d(column, row, 1);
    return cv::Point2d(p[0] / p[2], p[1] / p[2]);
  }

  // Row by row from (1, 1), the column running fastest. The error functions count on this order.
  [[nodiscard]] Points Corners() const {
    Points corners;
    for (int row = 1; row <= pattern_.height; ++row) {
      for (int column = 1; column <= pattern_.width; ++column) corners.push_back(At(column, row));
    }
    return corners;
  }

  // Works backwards from each sample to the board, with 4 x 4 samples per pixel averaged at the
  // end, so that edges get grey levels that carry their subpixel position.
  [[nodiscard]] cv::Mat Render() const {
    constexpr int kSamples = 4;
    const cv::Matx33d to_board = to_image_.inv();
    cv::Mat1b fine(kImage * kSamples);
    for (int y = 0; y < fine.rows; ++y) {
      for (int x = 0; x < fine.cols; ++x) {
        // Puts pixel centres on whole coordinates, as `At` has them: samples 0 to 3 fall at
        // -0.375, -0.125, 0.125 and 0.375, whose mean is 0. Without the shift the corners in the
        // picture would be offset from the truth.
        const cv::Vec3d p =
            to_board * cv::Vec3d((x + 0.5) / kSamples - 0.5, (y + 0.5) / kSamples - 0.5, 1);
        // Rounds down rather than towards zero: -0.2 must become square -1, off the board, and not
        // widen square 0.
        const cv::Point square(cvFloor(p[0] / p[2]), cvFloor(p[1] / p[2]));
        const bool on_board = cv::Rect({}, pattern_ + cv::Size(1, 1)).contains(square);
        // Light squares have the background's grey, so only the dark ones stand out.
        fine(y, x) = on_board && (square.x + square.y) % 2 == 0 ? kDark : kLight;
      }
    }
    cv::Mat image;
    cv::resize(fine, image, kImage, 0, 0, cv::INTER_AREA);
    return image;
  }

 private:
  cv::Size pattern_;
  cv::Matx33d to_image_;
};

double WorstError(const Points& found, const Points& truth) {
  // A missing or partial result thus fails any upper bound, with no separate check of the count.
  if (found.size() != truth.size()) return INFINITY;
  double worst = 0;
  for (size_t i = 0; i < truth.size(); ++i) worst = std::max(worst, cv::norm(found[i] - truth[i]));
  return worst;
}

/// The error when the rows may start at any of the board's four corners.
double WorstErrorOfRows(const Points& found, Points truth, int row_length) {
  double best = INFINITY;
  for (int start = 0; start < 4; ++start) {
    best = std::min(best, WorstError(found, truth));
    // Mirroring and reversing in turn visits all four starts. A 2 x 2 list 0 1 2 3 becomes 1 0 3
    // 2, then 2 3 0 1, then 3 2 1 0.
    start % 2 == 0 ? MirrorRows(truth, row_length) : std::reverse(truth.begin(), truth.end());
  }
  return best;
}

/// The same when they may also run along the other side.
double WorstErrorOfLines(const Points& found, Points truth, cv::Size pattern) {
  const double by_rows = WorstErrorOfRows(found, truth, pattern.width);
  // Comes after the first comparison because it reorders `truth` in place; its rows are then
  // `pattern.height` long.
  TransposeCorners(truth, pattern.height);
  return std::min(by_rows, WorstErrorOfRows(found, truth, pattern.height));
}

// This and the next three functions give the finders one signature, with an empty list for
// failure, and check that each finder's result agrees with its corners.
Points Improved(const cv::Mat& image, cv::Size pattern) {
  Chessboard board(pattern, image);
  board.findCorners(/*useOpenCV=*/false);
  EXPECT_EQ(board.cornersFound(), !board.getCorners().empty());
  return board.getCorners();
}

Points MultiDilation(const cv::Mat& image, cv::Size pattern) {
  Points corners;
  // The last argument is the least number of corners that counts as success; the whole area admits
  // no partial board.
  const int result = cvFindChessboardCorners3(image, pattern, corners, pattern.area());
  EXPECT_LE(static_cast<int>(corners.size()), pattern.area());
  return result == 1 ? corners : Points();
}

Points CornerGuess(const cv::Mat& image, cv::Size pattern) {
  Points corners;
  // Scratch space, which must have the picture's size.
  cv::Mat work(image.size(), CV_8UC1);
  const int result = dmFindChessBoardCornerGuesses(image, work, pattern, corners, true);
  EXPECT_EQ(result == 1, !corners.empty());
  return corners;
}

Points Topology(const cv::Mat& image, cv::Size pattern) {
  Points corners;
  // This finder is told the number of squares, so one is added each way.
  const int result = Calibration::ChessFinder().dmFindChessBoardCornerGuesses2(
      image, pattern + cv::Size(1, 1), corners);
  EXPECT_EQ(result == 1, !corners.empty());
  return corners;
}

struct Finder {
  const char* name;
  // A plain function pointer, so that a test can compare it to tell which finder it runs.
  Points (*find)(const cv::Mat&, cv::Size);
};

class EachFinder : public testing::TestWithParam<Finder> {};
INSTANTIATE_TEST_SUITE_P(, EachFinder,
                         testing::Values(Finder{"Improved", Improved},
                                         Finder{"MultiDilation", MultiDilation},
                                         Finder{"CornerGuess", CornerGuess},
                                         Finder{"Topology", Topology}),
                         [](const auto& finder) { return finder.param.name; });

TEST_P(EachFinder, FindsBoardsInPerspective) {
  const std::pair<cv::Size, double> cases[] = {{kPattern, 0},   {kPattern, 25}, {kPattern, 100},
                                               {kPattern, 185}, {{3, 4}, 0},    {{6, 5}, -10}};
  for (const auto& [pattern, turn_deg] : cases) {
    SCOPED_TRACE(testing::Message() << pattern << " turned by " << turn_deg);
    const Board board(pattern, turn_deg);
    const cv::Mat image = board.Render();
    Points found = GetParam().find(image, pattern);
    // Holds `found` by reference, so the second call measures the refined corners. `pattern` is
    // copied by name because C++17 lambdas cannot capture a structured binding directly.
    const auto error = [&, pattern = pattern] {
      return GetParam().find == MultiDilation
                 ? WorstErrorOfLines(found, board.Corners(), pattern)
                 : WorstErrorOfRows(found, board.Corners(), pattern.width);
    };
    EXPECT_LT(error(), kCoarsePx);
    // The infinite error has already failed the check above; the remaining cases still run.
    if (found.empty()) continue;
    cv::cornerSubPix(image, found, {7, 7}, {-1, -1},
                     {cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 50, 0.05});
    EXPECT_LT(error(), 0.5);
  }
}

TEST_P(EachFinder, FindsNothingWhereNoWholeBoardIs) {
  // The fixed seed gives the same pictures on each run.
  cv::RNG random(1);
  cv::Mat noise(kImage / 2, CV_8UC1), coarse(kImage / 16, CV_8UC1), blocks;
  random.fill(noise, cv::RNG::UNIFORM, 0, 256);
  random.fill(coarse, cv::RNG::UNIFORM, 0, 256);
  // Blows 25 x 20 random cells up to squares of 16 px with hard edges, which resemble parts of a
  // board.
  cv::resize(coarse > 160, blocks, kImage, 0, 0, cv::INTER_NEAREST);
  // The cut board spans about x = 90 to 312 and loses all from 240 on. Being a view into the wider
  // picture, it also has a row step larger than its width.
  const std::pair<const char*, cv::Mat> images[] = {
      {"light", cv::Mat(kImage / 2, CV_8UC1, kLight)},
      {"black", cv::Mat::zeros(kImage / 2, CV_8UC1)},
      {"one pixel", cv::Mat::zeros(1, 1, CV_8UC1)},
      {"noise", noise},
      {"blocks", blocks},
      {"smaller board", Board({3, 2}).Render()},
      {"cut board", Board(kPattern).Render().colRange(0, 240)}};
  for (const auto& [name, image] : images) {
    EXPECT_THAT(GetParam().find(image, kPattern), testing::IsEmpty()) << name;
  }
  // No corners at all, a single column, and a row whose 129 squares would be some 3 px wide in
  // this picture.
  for (const cv::Size pattern : {cv::Size(0, 3), cv::Size(1, 4), cv::Size(128, 3)}) {
    EXPECT_THAT(GetParam().find(blocks, pattern), testing::IsEmpty()) << pattern;
  }
}

TEST(Finders, FindTheFourCornersOfATarget) {
  const Board target({2, 2}, 5);
  for (const auto find : {Improved, MultiDilation}) {
    // Either side of a 2 x 2 lattice is as long as the other, so both reading directions are
    // allowed.
    EXPECT_LT(WorstErrorOfLines(find(target.Render(), {2, 2}), target.Corners(), {2, 2}),
              kCoarsePx);
  }
}

TEST(ImprovedFinder, ReadsFromTheTopLeftWithAnyOptions) {
  const cv::Mat grey = Board(kPattern, 180).Render();
  Points truth = Board(kPattern, 180).Corners();
  // Half a turn puts the board's first corner at the bottom right, so the reversed list starts at
  // the top left. `WorstError` then accepts that one order only.
  std::reverse(truth.begin(), truth.end());
  cv::Mat colour;
  cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
  for (const int flags : {0, 1, 7, 13}) {
    Points found;
    EXPECT_TRUE(Chessboard::findChessboardCornersImproved(colour, kPattern, found, flags)) << flags;
    EXPECT_LT(WorstError(found, truth), kCoarsePx) << flags;
  }
  Chessboard board(kPattern, colour);
  board.findCorners(/*useOpenCV=*/true);
  EXPECT_LT(WorstErrorOfRows(board.getCorners(), truth, kPattern.width), 1);
}

TEST(ImprovedFinder, LeavesTheCornersAloneOnFailure) {
  const cv::Mat smaller = Board({3, 2}).Render();
  for (const cv::Mat& image : {smaller, cv::Mat(kImage, CV_8UC2), cv::Mat(kImage, CV_16UC1)}) {
    Points corners = {{1, 2}};
    EXPECT_FALSE(Chessboard::findChessboardCornersImproved(image, kPattern, corners, 0));
    // The caller's point must survive a board that is too small as well as unsupported channels or
    // depth.
    EXPECT_EQ(corners, Points({{1, 2}}));
  }
}

TEST(FastCheck, WantsEnoughSquares) {
  const cv::Mat image = Board(kPattern).Render();
  EXPECT_TRUE(checkChessboard(image, kPattern));
  // The board shows 10 dark squares, where a 9 x 6 pattern would have 35.
  EXPECT_FALSE(checkChessboard(image, {9, 6}));
}

TEST(MultiDilationFinder, CompletesTheLatticeWithARoundedSquare) {
  // A bite out of one side keeps the corner square from passing as a quad at first.
  const Board board(kPattern);
  cv::Mat image = board.Render();
  // The circle is centred just outside the first square's upper side and reaches only some 5 px
  // into it, so all twelve inner corners stay visible.
  cv::circle(image, board.At(0.5, -0.12), 9, kLight, cv::FILLED);
  EXPECT_LT(WorstErrorOfLines(MultiDilation(image, kPattern), board.Corners(), kPattern),
            kCoarsePx);
}

TEST(MultiDilationFinder, TakesNoLargerBoardForThePattern) {
  // The larger board contains many 4 x 3 lattices, none of which may be reported.
  EXPECT_THAT(MultiDilation(Board({6, 5}).Render(), kPattern), testing::IsEmpty());
}

TEST(MultiDilationFinder, ReportsAPartialBoardAndDumpsOnlyIntoAnExistingFolder) {
  const auto dump = [](const std::string& name) {
    return zq::platform::ReadTextFile("cornerDump/" + name).value_or("missing");
  };
  const Board board(kPattern);
  cv::Mat image = board.Render();
  // Reaches just past inner corner (1, 1), wiping it out with its square, so 11 of the 12 corners
  // are left.
  cv::rectangle(image, {0, 0}, board.At(1.05, 1.02), kLight, cv::FILLED);
  Points corners;
  EXPECT_EQ(cvFindChessboardCorners3(image, kPattern, corners, 12), 0);
  // Creation succeeds only if the folder is not there yet, which also shows that the search above
  // did not make it.
  ASSERT_TRUE(std::filesystem::create_directory("cornerDump"));

  EXPECT_EQ(cvFindChessboardCorners3(image, kPattern, corners, 11), 1);
  EXPECT_EQ(corners.size(), 11u);
  // The lattice may be dumped along either side.
  EXPECT_THAT(dump("cornerInfo.txt"), testing::AnyOf("3 4", "4 3"));
  // -1 stands for the corner that was not found.
  EXPECT_THAT(dump("cornersX.txt"), testing::HasSubstr("-1 "));

  EXPECT_EQ(cvFindChessboardCorners3(image, {1, 5}, corners, 5), -1);
  EXPECT_EQ(dump("error.txt"), "Pattern should have at least 2x2 size\n");
  EXPECT_EQ(cvFindChessboardCorners3(cv::Mat(kImage, CV_8UC2), kPattern, corners, 12), -1);
  EXPECT_EQ(dump("error.txt"), "Only 8-bit grayscale or color images are supported\n");
  // The two refused calls left the list of the last success as it was.
  EXPECT_EQ(corners.size(), 11u);
  // The folder has to go, or the next run in this directory would fail to create it.
  std::filesystem::remove_all("cornerDump");
}

TEST(CornerGuessFinder, FixedThresholdNeedsBlackAndScratchOfTheSameSize) {
  const Board board(kPattern);
  const cv::Mat grey = board.Render();
  // Shifts the dark squares from 20 to 0 and the light from 230 to 210. With the fixed threshold
  // only this picture yields the board; the unshifted one gives 0.
  const cv::Mat black = grey - kDark;
  cv::Mat work(kImage, CV_8UC1), small(kImage / 2, CV_8UC1);
  Points corners;
  EXPECT_EQ(dmFindChessBoardCornerGuesses(black, work, kPattern, corners, false), 1);
  EXPECT_LT(WorstErrorOfRows(corners, board.Corners(), kPattern.width), kCoarsePx);
  EXPECT_EQ(dmFindChessBoardCornerGuesses(grey, work, kPattern, corners, false), 0);
  EXPECT_EQ(dmFindChessBoardCornerGuesses(black, small, kPattern, corners, false), 0);
}

TEST(TopologyFinder, SeesThroughADarkSurroundButRefusesTwoBoards) {
  const Board board(kPattern);
  cv::Mat framed = board.Render();
  cv::rectangle(framed, cv::Rect({}, kImage), kDark, 60);
  EXPECT_LT(WorstErrorOfRows(Topology(framed, kPattern), board.Corners(), kPattern.width),
            kCoarsePx);
  // Two whole boards side by side: neither is picked.
  EXPECT_THAT(Topology(cv::repeat(board.Render(), 1, 2), kPattern), testing::IsEmpty());
}

}  // namespace
}  // namespace qm::chessboard
