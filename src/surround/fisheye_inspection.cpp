/*
 * Offers a maximum filter for float maps and a rendering of a corrected frame with marked points,
 * which reuses the regular correction and converts its NV12 result to BGR.
 */
#include "src/surround/fisheye_inspection.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace qm::surround {

float MedianOrMinOrMax(const std::array<float, 9>& values) {
  return *std::max_element(values.begin(), values.end());
}

void AverFiltering(const cv::Mat& src, cv::Mat& dst) {
  constexpr int kBorder = 2;
  for (int y = kBorder; y < src.rows - kBorder; ++y) {
    for (int x = kBorder; x < src.cols - kBorder; ++x) {
      std::array<float, 9> window;
      // Walks the block row by row: i = 5 reads row y, column x + 1. `src` and `dst` must not
      // share pixels, or results already written would feed later windows.
      for (int i = 0; i < 9; ++i) window[i] = src.at<float>(y - 1 + i / 3, x - 1 + i % 3);
      dst.at<float>(y, x) = MedianOrMinOrMax(window);
    }
  }
}

cv::Mat correct_main_test(const uint8_t* frame, const CorrectionMaps& maps,
                          const std::vector<cv::Point>& red, const std::vector<cv::Point>& green) {
  constexpr int kMarkRadius = 6;
  if (!maps.complete()) return {};
  // NV12 needs half as many rows again for chroma, so a height of 480 takes 720. A freshly created
  // matrix has no padding between rows, as the correction's packed output requires.
  cv::Mat corrected(maps.cut.height * 3 / 2, maps.cut.width, CV_8UC1), picture;
  qmCorrectFishEyeMapProcessFloat(frame, maps, corrected.data);
  cv::cvtColor(corrected, picture, cv::COLOR_YUV2BGR_NV12);
  for (const cv::Point& at : red) cv::circle(picture, at, kMarkRadius, {0, 0, 255}, cv::FILLED);
  for (const cv::Point& at : green) cv::circle(picture, at, kMarkRadius, {0, 255, 0}, cv::FILLED);
  return picture;
}

}  // namespace qm::surround
