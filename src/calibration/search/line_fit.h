// Straight lines through edge pixels. Re-entrant.
#pragma once

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace qm::calibration {

struct Line {
  cv::Point2f direction;  ///< of unit length
  cv::Point2f point;
};

/// The line with the least squared distances to the points, of which there is at least one.
[[nodiscard]] Line TotalLeastSquares(const std::vector<cv::Point2f>& points);

struct RansacSettings {
  float inlier_distance;
  float confidence;
  float outlier_ratio;
  size_t min_inliers;
};

/// The line that the most points lie on, fitted to those. None for fewer than ten points. The same
/// points always give the same line.
[[nodiscard]] std::optional<Line> LineFitRANSAC(const RansacSettings& settings,
                                                const std::vector<cv::Point2f>& points);

/// Not finite for parallel lines.
[[nodiscard]] cv::Point2f getCrossPoint(const Line& a, const Line& b);

}  // namespace qm::calibration
