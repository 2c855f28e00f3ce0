// Aids for working on the fisheye correction's maps. The service does not use them.
#pragma once

#include <array>
#include <opencv2/core/mat.hpp>
#include <vector>

#include "src/surround/fisheye_correction.h"

namespace qm::surround {

/// The largest of the nine.
[[nodiscard]] float MedianOrMinOrMax(const std::array<float, 9>& values);

/// A 3 x 3 maximum filter between two CV_32FC1 images of one size. The outer two rows and columns
/// of `dst` are left alone.
void AverFiltering(const cv::Mat& src, cv::Mat& dst);

/// The corrected frame in BGR, with two lists of its points marked in red and green. Empty for
/// incomplete maps.
[[nodiscard]] cv::Mat correct_main_test(const uint8_t* frame, const CorrectionMaps& maps,
                                        const std::vector<cv::Point>& red,
                                        const std::vector<cv::Point>& green);

}  // namespace qm::surround
