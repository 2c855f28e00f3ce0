#pragma once

#include <cstdint>
#include <opencv2/core.hpp>

#include "src/calibration/search/point_order.h"

namespace qm::calibration::auto360 {

/// What the search shows the installer: a row for each camera, with a tile for each of its targets.
/// Drawn in the process's `SearchImages`, so one at a time.
class ResultPicture {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 720;

  /// Starts black.
  ResultPicture();

  /// Fills a tile with a grey or BGR image. An empty one leaves it black.
  void Show(int camera, int target, const cv::Mat& image);

  /// Writes kWidth x kHeight pixels of full-range NV12.
  void ToNv12(uint8_t* out) const;

 private:
  cv::Mat3b& imgColorDebug4_;
};

/// Draws a dot and a number, counted from `first_number`, at each point of a BGR image.
void MarkPoints(cv::Mat& image, const Points& points, int first_number);

}  // namespace qm::calibration::auto360
