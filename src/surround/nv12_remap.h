// Remaps NV12 images through OpenCV's fixed-point maps. `cv::remap` gives the same luma, but
// allocates on every call and starts threads in the host's process. Re-entrant.
#pragma once

#include <cstdint>
#include <opencv2/core/mat.hpp>

namespace qm::surround {

/// Two matrix headers over pixels that somebody else owns.
struct Nv12Planes {
  cv::Mat luma;    ///< CV_8UC1
  cv::Mat chroma;  ///< CV_8UC2, half the size

  [[nodiscard]] Nv12Planes operator()(const cv::Rect& window) const;
};

[[nodiscard]] Nv12Planes WrapNv12(const uint8_t* pixels, int width, int height);

/// Bilinear. `positions` (CV_16SC2) and `fractions` (CV_16UC1) are a pair from `cv::convertMaps`,
/// of the output's size. Outside the source everything is 0.
void RemapLuma(const cv::Mat& source, const cv::Mat& positions, const cv::Mat& fractions,
               cv::Mat out);

/// Copies the pair at each position, or 0 from outside the source.
void RemapChroma(const cv::Mat& source, const cv::Mat& positions, cv::Mat out);

}  // namespace qm::surround
