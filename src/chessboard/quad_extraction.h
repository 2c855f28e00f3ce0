// From a binary image, light on 255, to the quads of its dark blobs.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "src/chessboard/quad.h"

namespace qm::chessboard {

/// The highest level of `DilateToLevel` that the finders use.
constexpr int kMaxDilation = 6;

/// The odd block size of an adaptive threshold that is nearest above `size`; at least 3.
[[nodiscard]] int OddBlockSize(int size);

/// Takes an image from dilation `level - 1` to `level`, which shrinks the dark squares until they
/// part. Crosses and squares alternate so that the shrinking is about the same in all directions.
void DilateToLevel(cv::Mat& binary, int level);

/// Paints the image's rim white, so that squares cut by it are closed shapes.
void DrawWhiteFrame(cv::Mat& binary);

/// Which blobs count as quads.
struct QuadCriteria {
  double min_area_share;  ///< Of the image's area.
  bool area_by_box;       ///< Preselect by the bounding box, not by the blob's own area.
  int min_tolerance;      ///< Pixels by which four sides may miss the blob's outline; rises from
  int max_tolerance;      ///< the one to the other until four sides do.
  bool simplify_twice;
  bool filter_shape;  ///< Drop what is too far from a square.
};

/// The smallest square looked for: a board of some 100 squares that covers 3 % of the image.
constexpr double kSmallestSquareShare = 0.03 * 0.01 * 0.92;

struct QuadBlob {
  QuadOutline outline;
  int surround;  ///< Identifies the light region that encloses the blob.
};

[[nodiscard]] std::vector<QuadBlob> FindQuadBlobs(const cv::Mat& binary,
                                                  const QuadCriteria& criteria);

/// The same blobs as unlinked quads.
[[nodiscard]] QuadList ExtractQuads(const cv::Mat& binary, const QuadCriteria& criteria);

}  // namespace qm::chessboard
