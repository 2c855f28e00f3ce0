// The four finders on real photographs, against OpenCV's finder as an independent oracle.

#include <gtest/gtest.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <set>
#include <string>

#include "src/chessboard/chess_finder.h"
#include "src/chessboard/chessboard.h"
#include "src/chessboard/corner_guess_finder.h"
#include "src/chessboard/lattice.h"
#include "src/chessboard/multi_dilation_finder.h"
#include "tests/chessboard/photographs.h"

namespace qm::chessboard {
namespace {

using photographs::kPattern;
using Points = std::vector<cv::Point2f>;

/// How far a finder's corners may be from OpenCV's, as found and after a refinement.
struct Accuracy {
  double unrefined_px;
  int reach_px;  ///< The refinement window reaches this far each way.
  double stop_px;
  double refined_px;
};

// The finders do not refine: a corner is the midpoint of two quads' vertices, which lie on the
// dilated blobs' outlines, simplified by up to 7 px. At the board's outermost corners that leaves
// up to some 3 px on these photographs. Refined from there, a corner has to arrive where OpenCV's
// did.
constexpr Accuracy kQuadVertices = {3.5, 5, 0.01, 0.1};
// The topology finder measures its squares as its growth left them, 3 px larger all round on these
// photographs, and places a corner where two of them come closest: up to some 6 px off. Its caller
// refines with a wider window and a coarser stop, which lands within a quarter pixel.
constexpr Accuracy kGrownSquares = {6.5, 7, 0.05, 0.25};

struct Photograph {
  std::string name;
  cv::Mat grey;
  Points truth;  ///< OpenCV's corners, refined; rows of `kPattern.width`.
};

void Refine(const cv::Mat& grey, Points& corners, int reach_px = kQuadVertices.reach_px,
            double stop_px = kQuadVertices.stop_px) {
  cv::cornerSubPix(grey, corners, {reach_px, reach_px}, {-1, -1},
                   {cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 50, stop_px});
}

/// Loads each photograph once, with OpenCV's corners, refined.
const std::vector<Photograph>& Photographs() {
  static const std::vector<Photograph> photographs = [] {
    std::vector<Photograph> loaded;
    for (const char* name : photographs::kNames) {
      Photograph photograph{name, photographs::LoadGrey(name), {}};
      if (photograph.grey.empty()) return std::vector<Photograph>();
      if (cv::findChessboardCorners(photograph.grey, kPattern, photograph.truth,
                                    cv::CALIB_CB_ADAPTIVE_THRESH | cv::CALIB_CB_NORMALIZE_IMAGE)) {
        Refine(photograph.grey, photograph.truth);
      }
      loaded.push_back(std::move(photograph));
    }
    return loaded;
  }();
  return photographs;
}

/// How a finder promises to order its corners.
enum class Order {
  kText,       ///< Rows of the pattern's width, turning clockwise, the second row starting lower.
  kWalk,       ///< Rows of the pattern's width, turning anticlockwise, from either end.
  kAnyLattice  ///< Lattice line by lattice line, along either side, in either direction.
};

/// True when the list can have come from a finder that reverses it once when its second row starts
/// higher than its first: the second row starts no higher, or it does so both ways round, as on
/// left11. It is asked of the finder's own corners. Where the rows stand upright, as on left11 and
/// left12, they start within a pixel or two of each other, closer than OpenCV's corners can tell.
bool StartsLikeText(const Points& reading, int row_length) {
  const auto second_starts_higher = [row_length](auto first) {
    return first[row_length].y < first[0].y;
  };
  return !second_starts_higher(reading.begin()) || second_starts_higher(reading.rbegin());
}

double WorstError(const Points& found, const Points& truth) {
  if (found.size() != truth.size()) return INFINITY;
  double worst = 0;
  for (size_t i = 0; i < truth.size(); ++i) worst = std::max(worst, cv::norm(found[i] - truth[i]));
  return worst;
}

/// The truth read in each of the ways that `order` allows.
std::vector<Points> AllowedReadings(Points truth, Order order) {
  std::vector<Points> readings;
  const auto add_rows_of = [&](int row_length) {
    for (int start = 0; start < 4; ++start) {
      const double turn = Handedness(truth, row_length);
      if (order == Order::kAnyLattice || (order == Order::kText && turn > 0) ||
          (order == Order::kWalk && turn < 0)) {
        readings.push_back(truth);
      }
      start % 2 == 0 ? MirrorRows(truth, row_length) : std::reverse(truth.begin(), truth.end());
    }
  };
  add_rows_of(kPattern.width);
  if (order == Order::kAnyLattice) {
    TransposeCorners(truth, kPattern.height);
    add_rows_of(kPattern.height);
  }
  return readings;
}

double ErrorOfBestReading(const Points& found, const Points& truth, Order order) {
  double best = INFINITY;
  for (const Points& reading : AllowedReadings(truth, order)) {
    best = std::min(best, WorstError(found, reading));
  }
  return best;
}

Points Improved(const cv::Mat& image) {
  camera_model::Chessboard board(kPattern, image);
  board.findCorners(/*useOpenCV=*/false);
  return board.cornersFound() ? board.getCorners() : Points();
}

Points MultiDilation(const cv::Mat& image) {
  Points corners;
  return cvFindChessboardCorners3(image, kPattern, corners, kPattern.area()) == 1 ? corners
                                                                                  : Points();
}

Points CornerGuess(const cv::Mat& image) {
  Points corners;
  cv::Mat work(image.size(), CV_8UC1);
  return dmFindChessBoardCornerGuesses(image, work, kPattern, corners, true) == 1 ? corners
                                                                                  : Points();
}

Points Topology(const cv::Mat& image) {
  Points corners;
  Calibration::ChessFinder finder;
  return finder.dmFindChessBoardCornerGuesses2(image, kPattern + cv::Size(1, 1), corners) == 1
             ? corners
             : Points();
}

struct Finder {
  const char* name;
  Points (*find)(const cv::Mat&);
  Order order;
  std::set<std::string> finds;  ///< The photographs on which it has to find the board.
  Accuracy accuracy = kQuadVertices;
};

// OpenCV finds all 26 boards. Where a finder misses one, its own procedure is the cause.
const Finder kFinders[] = {
    {"Improved", Improved, Order::kText, {"left01",  "left03",  "left04",  "left05",  "left06",
                                          "left07",  "left08",  "left09",  "left11",  "left12",
                                          "left13",  "left14",  "right01", "right03", "right04",
                                          "right05", "right06", "right07", "right08", "right09",
                                          "right11", "right12", "right13", "right14"}},
    {"MultiDilation",
     MultiDilation,
     Order::kAnyLattice,
     {"left01", "left03", "left04", "left05", "left06", "left09", "left11", "left13", "right01",
      "right03", "right04", "right05", "right07", "right08", "right09", "right12", "right14"}},
    {"CornerGuess", CornerGuess, Order::kWalk, {"left01",  "left03",  "left04",  "left05",
                                                "left06",  "left07",  "left08",  "left09",
                                                "left11",  "left12",  "left13",  "left14",
                                                "right01", "right03", "right04", "right06",
                                                "right07", "right08", "right09", "right12"}},
    {"Topology",
     Topology,
     Order::kWalk,
     {"left02", "left04", "left05", "left08", "left11", "left12", "left14", "right07", "right09",
      "right11", "right12", "right14"},
     kGrownSquares},
};

class OnPhotographs : public testing::TestWithParam<Finder> {};
INSTANTIATE_TEST_SUITE_P(, OnPhotographs, testing::ValuesIn(kFinders),
                         [](const auto& finder) { return finder.param.name; });

TEST_P(OnPhotographs, FindsItsBoardsWithTheCornersInOrder) {
  ASSERT_EQ(Photographs().size(), photographs::kNames.size())
      << photographs::kMissingHint << " (looked in " << photographs::kFolder << ")";
  const Finder& finder = GetParam();
  std::string found;
  for (const Photograph& photograph : Photographs()) {
    SCOPED_TRACE(photograph.name);
    ASSERT_EQ(photograph.truth.size(), static_cast<size_t>(kPattern.area()));
    Points corners = finder.find(photograph.grey);
    if (corners.empty()) {
      EXPECT_EQ(finder.finds.count(photograph.name), 0u) << "the board is missed";
      continue;
    }
    found += " " + photograph.name;
    const Accuracy& accuracy = finder.accuracy;
    EXPECT_LT(ErrorOfBestReading(corners, photograph.truth, finder.order), accuracy.unrefined_px);
    if (finder.order == Order::kText) {
      EXPECT_TRUE(StartsLikeText(corners, kPattern.width));
    }
    Refine(photograph.grey, corners, accuracy.reach_px, accuracy.stop_px);
    EXPECT_LT(ErrorOfBestReading(corners, photograph.truth, finder.order), accuracy.refined_px);
  }
  RecordProperty("found", found);
}

}  // namespace
}  // namespace qm::chessboard
