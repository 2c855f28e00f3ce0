// The two pictures that the surround search draws into. They are made when the library is loaded,
// so that a calibration, which may come months into a device's life, never fails for want of their
// 4 MB. Not locked: a process runs one calibration at a time.
#pragma once

#include <opencv2/core.hpp>

namespace qm::calibration::auto360 {

struct SearchImages {
  /// The frame of the camera being searched, in colour, with what was found drawn on it.
  cv::Mat3b imgColor;
  /// The `ResultPicture`'s pixels.
  cv::Mat3b imgColorDebug4;
};

/// The process's one pair, 1280 x 720 and 640 x 720.
SearchImages& TheSearchImages();

}  // namespace qm::calibration::auto360
