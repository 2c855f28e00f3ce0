/*
 * Counts blobs by size at six brightness levels, without looking at where they lie, so a pass
 * means only that a full search is worth its time. Light and dark blobs are gathered into one list
 * and sorted by size, and a window of similar sizes slides over it. One window with enough of both
 * colours at one level settles the answer.
 */
#include "src/chessboard/fast_check.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "src/chessboard/contour_tree.h"

namespace qm::chessboard {
namespace {

// Light begins more than kMinContrast above each: at 20, dark is up to 20 and light from 91, and
// what lies between is neither.
constexpr int kDarkLevels[] = {20, 40, 60, 80, 100, 120};
constexpr int kMinContrast = 70;  // Grey levels between a dark and a light square.
constexpr float kMinBlobSize = 10;
constexpr float kMinAspect = 0.2f;
constexpr float kMaxAspect = 5;
constexpr float kMaxSizeSpread = 1.4f;  // Largest over smallest square of a board.
constexpr double kMinShareSeen = 0.75;

/// A blob that may be a square.
struct Hypothesis {
  // The longer side of the tightest rotated box, in pixels.
  float size;
  bool light;
};
using Hypotheses = std::vector<Hypothesis>;

struct ClassCounts {
  int dark = 0;
  int light = 0;
};

bool less_pred(const Hypothesis& a, const Hypothesis& b) { return a.size < b.size; }

void getQuadrangleHypotheses(const cv::Mat& binary, bool light, Hypotheses& hypotheses) {
  const ContourTree tree(binary, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
  for (int i = 0; i < tree.size(); ++i) {
    const cv::Size2f box = cv::minAreaRect(tree[i]).size;
    const float size = std::max(box.width, box.height);
    // The box's width may be its shorter or its longer side, hence limits on both sides of 1: 40 x
    // 10 gives 4 and 10 x 40 gives 0.25, and both pass. The floor of 1 avoids dividing by the zero
    // height of a one-pixel line.
    const float aspect = box.width / std::max(box.height, 1.0f);
    if (size >= kMinBlobSize && aspect >= kMinAspect && aspect <= kMaxAspect) {
      hypotheses.push_back({size, light});
    }
  }
}

ClassCounts countClasses(Hypotheses::const_iterator first, Hypotheses::const_iterator last) {
  ClassCounts counts;
  for (; first != last; ++first) ++(first->light ? counts.light : counts.dark);
  return counts;
}

bool HasEnoughOfOneSize(const Hypotheses& by_size, cv::Size pattern) {
  // For 9 x 6 inner corners, 5 x 3 = 15 dark and 4 x 3 = 12 light squares. A window then needs 27
  // blobs in all, among them at least 12 dark and 9 light.
  const int dark_expected = ((pattern.width + 1) / 2) * ((pattern.height + 1) / 2);
  const int light_expected = (pattern.width / 2) * (pattern.height / 2);
  for (auto smallest = by_size.begin(); smallest != by_size.end(); ++smallest) {
    // The binary search relies on the ascending order. If the smallest blob measures 20 px, the
    // window reaches up to 28 px. Each blob has its turn as the smallest, so specks below the
    // board's squares do no harm.
    const auto too_large = std::partition_point(smallest, by_size.end(), [&](const Hypothesis& h) {
      return h.size / smallest->size <= kMaxSizeSpread;
    });
    if (too_large - smallest < pattern.area() / 2) continue;
    const ClassCounts seen = countClasses(smallest, too_large);
    if (seen.dark >= kMinShareSeen * dark_expected &&
        seen.light >= kMinShareSeen * light_expected) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool checkChessboard(const cv::Mat& grey, cv::Size pattern) {
  // Shrunk, so that squares of one colour do not touch.
  cv::Mat light_shrunk, dark_shrunk;
  cv::erode(grey, light_shrunk, cv::Mat());
  cv::dilate(grey, dark_shrunk, cv::Mat());
  return std::any_of(std::begin(kDarkLevels), std::end(kDarkLevels), [&](int dark_level) {
    // Starts empty at each level, so that one square seen at several levels is not counted more
    // than once.
    Hypotheses hypotheses;
    getQuadrangleHypotheses(light_shrunk > dark_level + kMinContrast, /*light=*/true, hypotheses);
    getQuadrangleHypotheses(dark_shrunk <= dark_level, /*light=*/false, hypotheses);
    std::sort(hypotheses.begin(), hypotheses.end(), less_pred);
    return HasEnoughOfOneSize(hypotheses, pattern);
  });
}

}  // namespace qm::chessboard
