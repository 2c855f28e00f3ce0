#pragma once

#include <opencv2/core.hpp>

namespace qm::calibration {

/// The recursive bilateral filter: flattens noise and texture but keeps sharp edges, in time linear
/// in the pixels. `image` is 8-bit with one or three channels. The spatial sigma is a share of the
/// image's width or height, the range sigma a share of 255. Re-entrant.
[[nodiscard]] cv::Mat RBFillter(const cv::Mat& image, float sigma_spatial, float sigma_range);

}  // namespace qm::calibration
