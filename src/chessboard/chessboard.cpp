/*
 * Looks for a board lattice in one black-and-white version of the image after another and stops at
 * the first that fits. Each pass binarises the grey copy afresh and then dilates that same image
 * from level to level, so the levels must rise within a pass. At a level the dark squares are
 * extracted, linked, grouped, labelled and checked, in that order. The class around the search
 * keeps the grey image, a colour sketch and the last result.
 */
#include "src/chessboard/chessboard.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "src/chessboard/contour_tree.h"
#include "src/chessboard/fast_check.h"
#include "src/chessboard/lattice.h"
#include "src/chessboard/quad_extraction.h"
#include "src/chessboard/quad_linking.h"

namespace qm::chessboard::camera_model {
namespace {

struct ThresholdPass {
  double block_share;  ///< Of the image's shorter side.
  double offset;       ///< Grey levels below the block's mean at which dark begins.
};
// The first pass to find a board wins, so the order counts. On a 640 x 480 image the blocks start
// from 96, 48 and 96 px. In an evenly grey patch no pixel exceeds its mean, so offset 0 turns it
// black, while offset 5 turns it white.
constexpr ThresholdPass kThresholdPasses[] = {{0.2, 0}, {0.1, 0}, {0.2, 5}};

// Without adaptive threshold, dark begins this far below the image's mean, but no lower than this.
constexpr double kFixedThresholdMargin = 10;

// One level beyond the last dilation: the same image, with links across wider gaps.
constexpr int kLastLevel = kMaxDilation + 1;

// Two channels are refused because GreyCopy can convert only colour images of three or four. The
// 8-bit depth is what cv::equalizeHist needs.
bool IsSearchable(const cv::Mat& image, cv::Size pattern) {
  const auto [shorter, longer] = std::minmax(pattern.width, pattern.height);
  return !image.empty() && image.depth() == CV_8U && image.channels() != 2 &&
         shorter >= kMinPatternSide && longer <= kMaxPatternSide;
}

// Clones even a grey image, so that equalising it in place leaves the caller's pixels alone.
cv::Mat GreyCopy(const cv::Mat& image) {
  if (image.channels() == 1) return image.clone();
  cv::Mat grey;
  cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
  return grey;
}

cv::Mat Binarise(const cv::Mat& grey, const ThresholdPass& pass, int flags) {
  if (!(flags & kAdaptiveThreshold)) {
    // With a mean of 100, levels above 90 turn white; with a mean of 15, the floor of 10 applies
    // instead of 5.
    const double level = std::round(cv::mean(grey)[0] - kFixedThresholdMargin);
    return grey > std::max(level, kFixedThresholdMargin);
  }
  const double block = std::round(std::min(grey.rows, grey.cols) * pass.block_share);
  cv::Mat binary;
  cv::adaptiveThreshold(grey, binary, kWhite, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY,
                        OddBlockSize(static_cast<int>(block)), pass.offset);
  return binary;
}

QuadList generateQuads(const cv::Mat& binary, int flags, bool firstRun) {
  return ExtractQuads(binary, {kSmallestSquareShare / 2, /*area_by_box=*/false,
                               /*min_tolerance=*/1, /*max_tolerance=*/firstRun ? 3 : 7,
                               /*simplify_twice=*/false, (flags & kFilterQuads) != 0});
}

// The result points into `quads`, so that list must outlive it. It is empty if there is no group
// at all.
QuadGroup LastGroup(QuadList& quads) {
  QuadGroup last;
  for (int index = 0;; ++index) {
    QuadGroup group = findConnectedQuads(quads, index);
    if (group.empty()) return last;
    last = std::move(group);
  }
}

/// The last group decides alone. Where clutter comes after the board, another level or another
/// finder has to find it.
bool FindAtLevel(const cv::Mat& dilated, int level, cv::Size pattern, int flags,
                 std::vector<cv::Point2f>& corners) {
  // The frame goes on a copy, because the next level dilates the unframed image.
  cv::Mat framed = dilated.clone();
  DrawWhiteFrame(framed);
  QuadList quads = generateQuads(framed, flags, /*firstRun=*/true);
  findQuadNeighbors(quads, level);
  QuadGroup group = LastGroup(quads);
  if (pattern != cv::Size(2, 2)) cleanFoundConnectedQuads(group, pattern);
  labelQuadGroup(group, pattern, /*firstRun=*/true);
  return checkQuadGroup(group, corners, pattern, framed.size());
}

}  // namespace

Chessboard::Chessboard(cv::Size board_size, const cv::Mat& image)
    : image_(GreyCopy(image)), board_size_(board_size) {
  if (image.channels() == 1) {
    cv::cvtColor(image, sketch_, cv::COLOR_GRAY2BGR);
  } else {
    sketch_ = image.clone();
  }
}

void Chessboard::findCorners(bool useOpenCV) {
  corners_found_ =
      findChessboardCorners(image_, board_size_, corners_,
                            kAdaptiveThreshold | kNormaliseImage | kFilterQuads, useOpenCV);
}

bool Chessboard::findChessboardCorners(const cv::Mat& image, cv::Size pattern,
                                       std::vector<cv::Point2f>& corners, int flags,
                                       bool useOpenCV) {
  // `corners` counts only when this returns true: OpenCV's finder may write a partial set before
  // it fails, and the second finder leaves that in place if it fails too.
  return (useOpenCV && cv::findChessboardCorners(image, pattern, corners, flags)) ||
         findChessboardCornersImproved(image, pattern, corners, flags);
}

bool Chessboard::findChessboardCornersImproved(const cv::Mat& image, cv::Size pattern,
                                               std::vector<cv::Point2f>& corners, int flags) {
  if (!IsSearchable(image, pattern)) return false;
  cv::Mat grey = GreyCopy(image);
  // Comes before the fast check, whose grey levels are fixed and so depend on how the contrast is
  // spread.
  if (flags & kNormaliseImage) cv::equalizeHist(grey, grey);
  if ((flags & kFastCheck) && !checkChessboard(grey, pattern)) return false;

  for (const ThresholdPass& pass : kThresholdPasses) {
    cv::Mat binary = Binarise(grey, pass, flags);
    for (int level = 0; level <= kLastLevel; ++level) {
      if (level >= 1 && level <= kMaxDilation) DilateToLevel(binary, level);
      // `found` is new at each level, since a failed check still fills it.
      if (std::vector<cv::Point2f> found; FindAtLevel(binary, level, pattern, flags, found)) {
        corners = std::move(found);
        return true;
      }
    }
    if (!(flags & kAdaptiveThreshold)) break;  // The other passes would see the same image.
  }
  return false;
}

}  // namespace qm::chessboard::camera_model
