/*
 * Draws the ideal target, scores a picture against it and averages a picture's dark and light
 * cells. A cell is dark where its row and column are both central or both outer.
 */
#include "src/calibration/search/corner_target.h"

#include <opencv2/imgproc.hpp>

namespace qm::calibration::auto360 {

cv::Mat generateChessTemplate(int outer, int centre, uint8_t dark) {
  const int side = 2 * outer + centre;
  // Which third a row or column is in. One white line parts the cells.
  enum Band { kOuter, kBetween, kCentre };
  const auto band = [&](int i) {
    // The white lines take the first pixel of the cell after them: with outer 2 and centre 5,
    // pixels 2 and 7 stay white and the centre keeps 3 to 6.
    if (i == outer || i == outer + centre) return kBetween;
    return i > outer && i < outer + centre ? kCentre : kOuter;
  };
  cv::Mat1b picture(side, side, 255);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      if (band(y) != kBetween && band(y) == band(x)) picture(y, x) = dark;
    }
  }
  return picture;
}

float Correlation(const cv::Mat& picture, const cv::Mat& pattern) {
  cv::Mat1f score;
  cv::matchTemplate(picture, pattern, score, cv::TM_CCOEFF_NORMED);
  return score(0, 0);
}

CellLevels getThreshold(const cv::Mat& target) {
  const int outer = target.cols * kOuterCell / kTargetSide;
  const int centre = target.cols * kCentreCell / kTargetSide;
  const auto in_centre = [&](int i) { return i >= outer && i < outer + centre; };
  int dark_sum = 0, light_sum = 0;
  for (int y = 0; y < target.rows; ++y) {
    for (int x = 0; x < target.cols; ++x) {
      (in_centre(y) == in_centre(x) ? dark_sum : light_sum) += target.at<uint8_t>(y, x);
    }
  }
  // A target under four pixels wide has outer cells of no width, so no light area to divide by.
  const auto mean = [](int sum, int area) { return area == 0 ? 0 : sum / area; };
  return {mean(dark_sum, centre * centre + 4 * outer * outer), mean(light_sum, 4 * outer * centre)};
}

}  // namespace qm::calibration::auto360
