#pragma once

#include <cmath>
#include <opencv2/core/types.hpp>

/// Where the 480 x 288 corrected picture shows a pixel of the 1280 x 720 frame: the orthographic
/// lens inverted in closed form.
inline cv::Point2d CorrectedPixel(cv::Point2d frame) {
  const cv::Point2d ray = (frame - cv::Point2d(640, 360)) / 512;
  const double z = std::sqrt(1 - ray.dot(ray));
  const auto grid = [z](double side) { return (std::atan2(side, z) / CV_PI + 0.5) * 1024 * 0.6; };
  return {grid(ray.x) - 72, grid(ray.y) - 158};
}
