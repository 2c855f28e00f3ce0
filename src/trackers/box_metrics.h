// How well a detected box fits the box predicted for a track. Pixels; re-entrant.
#pragma once

#include <opencv2/core/types.hpp>

namespace qm::trackers {

/// Intersection over union, 0 to 1; 0 for two empty boxes.
double GetIOU(cv::Rect2f a, cv::Rect2f b);

/// The offset between the centres in widths of `detected`, which must be positive. Road users move
/// across the image, so a vertical offset counts five times.
double GetDistance(cv::Rect2f predicted, cv::Rect2f detected);

/// The same idea for the 640 x 360 image of a fisheye camera, where a straight path is a curve: the
/// vertical offset is measured against a grid of such curves.
double GetDistFishEyePath(cv::Rect2f predicted, cv::Rect2f detected);

}  // namespace qm::trackers
