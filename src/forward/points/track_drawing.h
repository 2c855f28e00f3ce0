#pragma once

#include <opencv2/core.hpp>

#include "src/forward/core/data_bus.h"

namespace qm::forward {

/// Draws a track's path in `colour` on a BGR working image, for debugging. The oldest point is
/// green, the newest red, and whatever was not actually seen olive.
void QmdrawTrack123(const _AD_TRACK& track, cv::Mat& image, const cv::Scalar& colour);

}  // namespace qm::forward
