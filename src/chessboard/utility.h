// Small geometry and array helpers of the line-walking finders.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace qm::chessboard {
namespace Utility {

/// `line` is a unit direction and a point, as `cv::fitLine` gives them.
[[nodiscard]] float CalcDistPointToLine2D(cv::Point2f point, const cv::Vec4f& line);

[[nodiscard]] float Distance(cv::Point2f a, cv::Point2f b);

}  // namespace Utility

/// Whether the segments a1-a2 and b1-b2 have a point in common.
[[nodiscard]] bool IsLinesCross(cv::Point a1, cv::Point a2, cv::Point b1, cv::Point b2);

// On the elements of a single-channel matrix.
void cvReplace(cv::Mat& matrix, int from, int to);
[[nodiscard]] int cvCount(const cv::Mat& matrix, int value);
[[nodiscard]] bool cvFind(const cv::Mat& matrix, int value);

/// Sorts ascending.
[[nodiscard]] inline bool compare(double a, double b) { return a < b; }

/// Appends `tail` to another vector.
void MergeVector(std::vector<int>& head, const std::vector<int>& tail);

}  // namespace qm::chessboard
