#pragma once

#include <array>
#include <opencv2/imgproc.hpp>

#include "src/detect/work_frame.h"

namespace qm::detect {

using Quad = std::array<cv::Point2f, 4>;

/// Fills the luma of `target` from `source` so that the corners `from` land on the corners `to`.
/// What lies outside the source is black.
inline void WarpQuad(const _HD_VIDEO_FRAME& source, const Quad& from, _HD_VIDEO_FRAME& target,
                     const Quad& to) {
  cv::Mat out = LumaOf(target);
  cv::warpPerspective(LumaOf(source), out, cv::getPerspectiveTransform(from.data(), to.data()),
                      out.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
}

}  // namespace qm::detect
