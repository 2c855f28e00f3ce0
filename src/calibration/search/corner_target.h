// The target at each corner of the vehicle: 3 x 3 cells, of which the centre and the four corners
// are dark. The calibration uses the corners of the centre cell.
#pragma once

#include <opencv2/core.hpp>

#include "src/calibration/search/ground_view.h"

namespace qm::calibration::auto360 {

/// The cells' proportions: the standard target in millimetres.
inline constexpr int kCentreCell = 800;
inline constexpr int kOuterCell = 450;
inline constexpr int kTargetSide = kCentreCell + 2 * kOuterCell;

/// The part of a camera's bird view in which one target is sought.
struct TargetWindow {
  const GroundView& view;
  cv::Mat pixels;
  cv::Point origin;  ///< in the view
  float cell_mm;     ///< the side of the target's centre cell
};

/// A picture of the target on white, with cells of these sizes in pixels.
[[nodiscard]] cv::Mat generateChessTemplate(int outer, int centre, uint8_t dark);

/// A target correlates with its picture by 0.9 or more, a grainy floor by less than 0.3.
inline constexpr float kMinCorrelation = 0.5f;

/// The correlation coefficient of two grey pictures of one size.
[[nodiscard]] float Correlation(const cv::Mat& picture, const cv::Mat& pattern);

struct CellLevels {
  int dark, light;
};

/// The mean grey levels of a square picture that the target fills.
[[nodiscard]] CellLevels getThreshold(const cv::Mat& target);

}  // namespace qm::calibration::auto360
