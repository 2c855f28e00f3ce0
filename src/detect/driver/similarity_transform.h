#pragma once

#include <opencv2/core.hpp>
#include <vector>

/// Least-squares similarity transforms (shift, uniform scale, rotation, optionally a mirror)
/// between paired points. Point matrices are K x 2 `CV_64F`; a transform T is 3 x 3 `CV_64F` with
/// [x y 1] = [u v 1] * T. Degenerate points give the minimum-norm answer. Re-entrant.
namespace qm::detect {

/// The 2 x 3 matrix, as `cv::warpAffine` takes it, that brings `src` closest to `dst`.
/// Empty when the lists are empty or differ in length.
cv::Mat get_similarity_transform(const std::vector<cv::Point2f>& src,
                                 const std::vector<cv::Point2f>& dst, bool reflective);

/// The best transform from `uv` to `xy` that does not mirror.
cv::Mat find_none_flectives_similarity(const cv::Mat& uv, const cv::Mat& xy);

/// The better of the plain and the mirrored fit; the mirrored one on a tie.
cv::Mat find_similarity(const cv::Mat& uv, const cv::Mat& xy);

/// The points `uv` mapped by `T`.
cv::Mat tformfwd(const cv::Mat& T, const cv::Mat& uv);

}  // namespace qm::detect
