/*
 * Repeats one attempt at rising dilation levels: threshold the image, collect the quads of one
 * light region, link corners that lie close together and let OrderFirstBoard judge the result.
 * Each level starts again from `image` and overwrites `work`, so nothing carries over between
 * attempts. Links are pointers between the quads of a list, which therefore has to be complete
 * before linking starts.
 */
#include "src/chessboard/corner_guess_finder.h"

#include <map>
#include <opencv2/imgproc.hpp>

#include "src/chessboard/contour_tree.h"
#include "src/chessboard/quad_extraction.h"
#include "src/chessboard/row_walk.h"

namespace qm::chessboard {
namespace {

constexpr double kFixedDarkLevel = 10;
constexpr double kBlockInSquares = 2.5;  // Were the board as wide as the image.
constexpr int kMaxLinkGapSquared = 500;  // Some 22 pixels: what the last dilation level opens.

void ThresholdImage(const cv::Mat& image, cv::Mat& binary, bool adaptive, cv::Size pattern,
                    int dilations) {
  // Each pixel takes the lightest value around it, so a pixel passes as dark only if its whole 3 x
  // 3 neighbourhood does.
  cv::dilate(image, binary, cv::Mat());
  if (!adaptive) {
    cv::threshold(binary, binary, kFixedDarkLevel, kWhite, cv::THRESH_BINARY);
    return;
  }
  // For 640 columns and a pattern 9 wide this gives 71, and so a block of 177 px before
  // OddBlockSize.
  const int square = image.cols / pattern.width;
  cv::adaptiveThreshold(binary, binary, kWhite, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY,
                        OddBlockSize(static_cast<int>(square * kBlockInSquares)), 0);
  // Each round takes one more pixel off every side of a dark square, which parts squares that
  // touch at their corners.
  cv::dilate(binary, binary, cv::Mat(), {-1, -1}, dilations);
}

/// The quads of the light region that holds most of them, which is taken for the board.
QuadList GenerateQuads(const cv::Mat& binary) {
  const std::vector<QuadBlob> blobs =
      FindQuadBlobs(binary, {kSmallestSquareShare, /*area_by_box=*/true, /*min_tolerance=*/2,
                             /*max_tolerance=*/7, /*simplify_twice=*/true, /*filter_shape=*/true});
  std::map<int, int> quads_in;
  int board = ContourTree::kNone;
  for (const QuadBlob& blob : blobs) {
    // The leader changes only when another region overtakes it, so a tie keeps the earlier one.
    // Surrounds 4, 7, 7 lead first to 4 and at the third blob to 7.
    const int most = quads_in[board];
    if (++quads_in[blob.surround] > most) board = blob.surround;
  }
  QuadList quads;
  for (const QuadBlob& blob : blobs) {
    if (blob.surround == board) quads.emplace_back(blob.outline);
  }
  return quads;
}

/// In whole pixels each way.
int GapSquared(cv::Point2f a, cv::Point2f b) {
  // The fractions are cut off before squaring: 22.9 px along one axis counts as 484 and may link,
  // 23 px as 529 and may not.
  const cv::Point gap(static_cast<int>(a.x - b.x), static_cast<int>(a.y - b.y));
  return gap.dot(gap);
}

// Takes the nearest unlinked corner of another quad, then gives up if a different corner of this
// quad lies nearer to it. Only this quad's corners are compared, so the links can depend on the
// order of the list.
void LinkToNearestCorner(ChessboardQuad& quad, int i, QuadList& quads) {
  ChessboardQuad* partner = nullptr;
  int slot = 0;
  int gap_sq = kMaxLinkGapSquared;
  for (ChessboardQuad& other : quads) {
    for (int j = 0; j < kQuadCorners; ++j) {
      if (&other == &quad || other.neighbors[j] != nullptr) continue;
      if (const int gap = GapSquared(quad.Point(i), other.Point(j)); gap < gap_sq) {
        partner = &other;
        slot = j;
        gap_sq = gap;
      }
    }
  }
  if (partner == nullptr) return;
  for (const CornerPtr& rival : quad.corners) {
    // Corner `i` is among the rivals, but its gap equals `gap_sq`, so the strict comparison keeps
    // it from blocking itself.
    if (GapSquared(rival->position, partner->Point(slot)) < gap_sq) return;
  }
  LinkQuads(quad, i, *partner, slot);
}

void FindQuadNeibors(QuadList& quads) {
  for (ChessboardQuad& quad : quads) {
    for (int i = 0; i < kQuadCorners; ++i) {
      if (quad.neighbors[i] == nullptr) LinkToNearestCorner(quad, i, quads);
    }
  }
}

}  // namespace

int dmFindChessBoardCornerGuesses(const cv::Mat& image, cv::Mat& work, cv::Size pattern,
                                  std::vector<cv::Point2f>& corners, bool adaptive) {
  corners.clear();
  if (image.empty() || image.type() != CV_8UC1 || work.type() != CV_8UC1 ||
      work.size() != image.size() || pattern.empty()) {
    return 0;
  }
  for (int level = 0; level <= kMaxDilation; ++level) {
    ThresholdImage(image, work, adaptive, pattern, level);
    DrawWhiteFrame(work);
    QuadList quads = GenerateQuads(work);
    // A level without quads ends the whole search; higher levels are not tried.
    if (quads.empty()) return 0;
    FindQuadNeibors(quads);
    if (OrderFirstBoard(quads, pattern, corners)) return 1;
  }
  return 0;
}

}  // namespace qm::chessboard
