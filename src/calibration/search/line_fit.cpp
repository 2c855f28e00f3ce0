/*
 * Fits a line by drawing random pairs of points, keeping the largest set of points near the line
 * through a pair, and refitting by least squares over that set. The settings and the number of
 * points decide how many pairs are drawn.
 */
#include "src/calibration/search/line_fit.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/numeric_cast.h"
#include "src/common/print.h"

namespace qm::calibration {
namespace {

// Enough draws for a tenth of the points to be inliers all at once. That grows exponentially.
int DrawCount(const RansacSettings& settings, size_t point_count) {
  constexpr int kMaxDraws = 10000;
  const auto sample_size = static_cast<int>(point_count / 10);
  const double clean_sample = std::pow(1.0 - settings.outlier_ratio, sample_size);
  // Twenty points with an outlier ratio of 0.5 and a confidence of 0.99 give a sample of 2, a
  // clean chance of 0.25 and 17 draws. Under ten points the sample is 0, the divisor minus
  // infinity and the count 0, so no line is found.
  const double needed = std::log(1.0 - settings.confidence) / std::log1p(-clean_sample);
  const int draws = std::min(SaturateCast(std::ceil(needed)), kMaxDraws);
  QM_PRINT("lineFR s=%d,N=%d\n", sample_size, draws);
  return draws;
}

}  // namespace

Line TotalLeastSquares(const std::vector<cv::Point2f>& points) {
  cv::Point2d mean;
  for (const cv::Point2d point : points) mean += point;
  mean /= static_cast<double>(points.size());
  double xx = 0, yy = 0, xy = 0;
  for (const cv::Point2d point : points) {
    const cv::Point2d d = point - mean;
    xx += d.x * d.x;
    yy += d.y * d.y;
    xy += d.x * d.y;
  }
  // The half angle also serves upright lines, where a slope would divide by zero: (0,0) and (0,4)
  // give yy = 8 and 90 degrees.
  const double angle = std::atan2(2 * xy, xx - yy) / 2;
  return {cv::Point2d(std::cos(angle), std::sin(angle)), mean};
}

std::optional<Line> LineFitRANSAC(const RansacSettings& settings,
                                  const std::vector<cv::Point2f>& points) {
  cv::RNG random(UINT64_MAX);
  std::vector<cv::Point2f> best, inliers;
  for (int draws = DrawCount(settings, points.size()); draws > 0; --draws) {
    const cv::Point2f first = points[random.next() % points.size()];
    const cv::Point2f along = points[random.next() % points.size()] - first;
    const double length = cv::norm(along);
    if (length < settings.inlier_distance) continue;

    inliers.clear();
    std::copy_if(points.begin(), points.end(), std::back_inserter(inliers), [&](cv::Point2f point) {
      // The cross product is the distance times `length`, so both sides carry that factor and
      // nothing is divided.
      return std::abs(along.cross(point - first)) < settings.inlier_distance * length;
    });
    if (inliers.size() > best.size()) best.swap(inliers);
  }
  if (best.empty() || best.size() < settings.min_inliers) return std::nullopt;
  return TotalLeastSquares(best);
}

cv::Point2f getCrossPoint(const Line& a, const Line& b) {
  const double along_a = (b.point - a.point).cross(b.direction) / a.direction.cross(b.direction);
  return a.point + a.direction * along_a;
}

}  // namespace qm::calibration
