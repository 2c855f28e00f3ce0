#include "src/chessboard/utility.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qm::chessboard {
namespace {

bool RangesOverlap(int a1, int a2, int b1, int b2) {
  return std::max(a1, a2) >= std::min(b1, b2) && std::max(b1, b2) >= std::min(a1, a2);
}

/// True unless `p` and `q` lie strictly on one side of the line through `from` and `to`.
bool Straddles(cv::Point2l from, cv::Point2l to, cv::Point2l p, cv::Point2l q) {
  const auto side = [&](cv::Point2l point) -> int64_t {
    return (to.x - from.x) * (point.y - from.y) - (to.y - from.y) * (point.x - from.x);
  };
  return std::min(side(p), side(q)) <= 0 && std::max(side(p), side(q)) >= 0;
}

}  // namespace

float Utility::CalcDistPointToLine2D(cv::Point2f point, const cv::Vec4f& line) {
  return std::abs(line[1] * (point.x - line[2]) - line[0] * (point.y - line[3]));
}

float Utility::Distance(cv::Point2f a, cv::Point2f b) { return std::sqrt((a - b).dot(a - b)); }

bool IsLinesCross(cv::Point a1, cv::Point a2, cv::Point b1, cv::Point b2) {
  return RangesOverlap(a1.x, a2.x, b1.x, b2.x) && RangesOverlap(a1.y, a2.y, b1.y, b2.y) &&
         Straddles(a1, a2, b1, b2) && Straddles(b1, b2, a1, a2);
}

void cvReplace(cv::Mat& matrix, int from, int to) { matrix.setTo(to, matrix == from); }

int cvCount(const cv::Mat& matrix, int value) { return cv::countNonZero(matrix == value); }

bool cvFind(const cv::Mat& matrix, int value) { return cvCount(matrix, value) > 0; }

void MergeVector(std::vector<int>& head, const std::vector<int>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
}

}  // namespace qm::chessboard
