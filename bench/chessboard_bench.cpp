// The chessboard finders on real photographs, each against OpenCV's finder on the same ones.

#include <opencv2/calib3d.hpp>
#include <vector>

#include "bench/bench.h"
#include "src/chessboard/chess_finder.h"
#include "src/chessboard/chessboard.h"
#include "src/chessboard/corner_guess_finder.h"
#include "src/chessboard/multi_dilation_finder.h"
#include "tests/chessboard/photographs.h"

namespace {

using namespace qm::chessboard;
using photographs::kPattern;
using Points = std::vector<cv::Point2f>;

constexpr char kOpenCV[] = "chessboard_opencv";

/// Empty when any is missing.
const std::vector<cv::Mat>& Photographs() {
  static const std::vector<cv::Mat> images = [] {
    std::vector<cv::Mat> loaded;
    for (const char* name : photographs::kNames) {
      loaded.push_back(photographs::LoadGrey(name));
      if (loaded.back().empty()) return std::vector<cv::Mat>();
    }
    return loaded;
  }();
  return images;
}

/// One iteration searches every photograph once, so that the ratio is that of one photograph.
template <typename Find>
void SearchAll(benchmark::State& state, Find find) {
  if (Photographs().empty()) {
    state.SkipWithError(photographs::kMissingHint);
    return;
  }
  Points corners;
  for (auto _ : state) {
    for (const cv::Mat& image : Photographs()) {
      find(image, corners);
      benchmark::DoNotOptimize(corners.data());
    }
  }
}

void OpenCV(benchmark::State& state) {
  SearchAll(state, [](const cv::Mat& image, Points& corners) {
    cv::findChessboardCorners(image, kPattern, corners,
                              camera_model::kAdaptiveThreshold | camera_model::kNormaliseImage |
                                  camera_model::kFilterQuads);
  });
}
const bench::Reference kOpenCVReference(kOpenCV, OpenCV);

void Improved(benchmark::State& state) {
  SearchAll(state, [](const cv::Mat& image, Points&) {
    camera_model::Chessboard board(kPattern, image);
    board.findCorners(/*useOpenCV=*/false);
  });
}
const bench::Case kImproved("chessboard_improved", Improved, 2.5, kOpenCV);

void MultiDilation(benchmark::State& state) {
  SearchAll(state, [](const cv::Mat& image, Points& corners) {
    cvFindChessboardCorners3(image, kPattern, corners, kPattern.area());
  });
}
const bench::Case kMultiDilation("chessboard_multi_dilation", MultiDilation, 4, kOpenCV);

void CornerGuess(benchmark::State& state) {
  cv::Mat work;
  SearchAll(state, [&work](const cv::Mat& image, Points& corners) {
    work.create(image.size(), CV_8UC1);
    dmFindChessBoardCornerGuesses(image, work, kPattern, corners, /*adaptive=*/true);
  });
}
const bench::Case kCornerGuess("chessboard_corner_guess", CornerGuess, 1.2, kOpenCV);

void Topology(benchmark::State& state) {
  Calibration::ChessFinder finder;
  SearchAll(state, [&finder](const cv::Mat& image, Points& corners) {
    finder.dmFindChessBoardCornerGuesses2(image, kPattern + cv::Size(1, 1), corners);
  });
}
const bench::Case kTopology("chessboard_topology", Topology, 1.5, kOpenCV);

}  // namespace
