#include "src/chessboard/multi_dilation_finder.h"

#include <algorithm>
#include <fstream>
#include <locale>
#include <opencv2/imgproc.hpp>
#include <string>

#include "src/chessboard/contour_tree.h"
#include "src/chessboard/lattice.h"
#include "src/chessboard/quad_extraction.h"
#include "src/chessboard/quad_linking.h"

namespace qm::chessboard {
namespace {

enum Result { kError = -1, kNotFound = 0, kFound = 1 };

constexpr double kBlockShare = 0.2;  // Of the image's shorter side.

struct Level {
  int dilation;
  cv::Mat binary;
};

/// Without the folder the stream stays closed and swallows what it is given.
std::ofstream OpenDump(const std::string& name) {
  std::ofstream file;
  file.imbue(std::locale::classic());
  file.open("cornerDump/" + name);
  return file;
}

void DumpLattice(const InnerLattice& lattice) {
  std::ofstream xs = OpenDump("cornersX.txt");
  if (!xs) return;
  std::ofstream ys = OpenDump("cornersY.txt");
  int written = 0;
  for (const auto& place : lattice.places) {
    const cv::Point2f point = place.value_or(cv::Point2f(-1, -1));
    const char* separator = ++written % lattice.size.width == 0 ? " \n" : " ";
    xs << point.x << separator;
    ys << point.y << separator;
  }
  OpenDump("cornerInfo.txt") << lattice.size.height << " " << lattice.size.width;
}

/// Why the input cannot be searched, or null.
const char* Objection(const cv::Mat& image, cv::Size pattern) {
  if (image.empty() || image.depth() != CV_8U || image.channels() == 2 || image.channels() > 4) {
    return "Only 8-bit grayscale or color images are supported";
  }
  const auto [shorter, longer] = std::minmax(pattern.width, pattern.height);
  if (shorter < kMinPatternSide) return "Pattern should have at least 2x2 size";
  if (longer > kMaxPatternSide) return "Pattern should not have a size larger than 127 x 127";
  return nullptr;
}

cv::Mat Binarise(const cv::Mat& image) {
  cv::Mat grey;
  if (image.channels() == 1) {
    grey = image;
  } else {
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    cv::equalizeHist(grey, grey);
  }
  const int block = OddBlockSize(cvRound(kBlockShare * std::min(grey.rows, grey.cols)));
  cv::Mat binary;
  cv::adaptiveThreshold(grey, binary, kWhite, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY,
                        block, 0);
  return binary;
}

std::vector<Level> DilationLevels(cv::Mat binary) {
  std::vector<Level> levels;
  for (int dilation = 1; dilation <= kMaxDilation; ++dilation) {
    DilateToLevel(binary, dilation);
    levels.push_back({dilation, binary.clone()});
    DrawWhiteFrame(levels.back().binary);
  }
  return levels;
}

/// Squares that only complete a lattice may be rounder than those that found it.
QuadList icvGenerateQuads(const cv::Mat& binary, bool first_pass) {
  return ExtractQuads(binary, {kSmallestSquareShare / 2, /*area_by_box=*/true,
                               /*min_tolerance=*/2, /*max_tolerance=*/first_pass ? 3 : 7,
                               /*simplify_twice=*/true, /*filter_shape=*/true});
}

/// The largest group of all levels; of equals, the last.
QuadRun LargestRun(const std::vector<Level>& levels) {
  QuadRun best;
  for (const Level& level : levels) {
    QuadRun run{icvGenerateQuads(level.binary, /*first_pass=*/true), {}, level.dilation};
    findQuadNeighbors(run.quads, level.dilation, LieDiagonally);
    for (int index = 0;; ++index) {
      QuadGroup group = findConnectedQuads(run.quads, index, Traversal::kBreadthFirst);
      if (group.empty()) break;
      if (group.size() >= run.group.size()) run.group = std::move(group);
    }
    if (run.group.size() >= best.group.size()) best = std::move(run);
  }
  return best;
}

Result cb_write_corners(const QuadGroup& group, cv::Size pattern, int min_corners,
                        std::vector<cv::Point2f>& corners) {
  const InnerLattice lattice = ReadInnerLattice(group, pattern);
  DumpLattice(lattice);
  corners = lattice.Corners();
  const int count = static_cast<int>(corners.size());
  // A group without a known edge is read through a square window of the pattern's longer side. A
  // whole pattern's worth of corners or more from it means that the group has another shape than
  // the board: read row by row through that window, the corners are in no board order, and there
  // may be more than the pattern holds. Such a reading counts as not found, with the pattern's
  // count of corners at most. OpenCV's sample photographs of a 9 x 6 board shrunk to 320 x 240
  // give two such readings, left03 with 55 corners and left13 with 54: they lie up to 26 and 23 px
  // from the board's nearest corner, and fall nearest to only 48 of its 54.
  if (lattice.size.area() > pattern.area() && count >= pattern.area()) {
    corners.resize(pattern.area());
    return kNotFound;
  }
  if (!lattice.consistent) return kError;
  return count >= min_corners ? kFound : kNotFound;
}

Result Search(const std::vector<Level>& levels, cv::Size pattern, int min_corners,
              std::vector<cv::Point2f>& corners) {
  QuadRun best = LargestRun(levels);
  labelQuadGroup(best.group, pattern, /*firstRun=*/true);
  Result result = cb_write_corners(best.group, pattern, min_corners, corners);
  for (auto level = levels.rbegin(); level != levels.rend() && result == kNotFound; ++level) {
    QuadList spares = icvGenerateQuads(level->binary, /*first_pass=*/false);
    while (result == kNotFound &&
           augmentBestRun(spares, level->dilation, best, LieDiagonally) < 0) {
      labelQuadGroup(best.group, pattern, /*firstRun=*/false);
      result = cb_write_corners(best.group, pattern, min_corners, corners);
    }
  }
  return result;
}

}  // namespace

int cvFindChessboardCorners3(const cv::Mat& image, cv::Size pattern,
                             std::vector<cv::Point2f>& corners, int min_corners) {
  std::ofstream log = OpenDump("error.txt");
  if (const char* objection = Objection(image, pattern)) {
    log << objection << "\n";
    return kError;
  }
  const Result result = Search(DilationLevels(Binarise(image)), pattern, min_corners, corners);
  if (result == kError) {
    log << "While linking the corners a problem was encountered. No corner sequence is returned. "
        << "\n";
  }
  return result;
}

}  // namespace qm::chessboard
