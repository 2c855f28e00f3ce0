/*
 * Applies fixed-point position maps to the two planes of an NV12 image, blending four neighbours
 * for luma and copying one pair for chroma. Planes are matrix headers over a caller's buffer, and
 * cropping them also narrows what the remapping may read, since the bounds come from the header.
 * The output matrices must already have their pixels and size, because the loops run over the
 * output and write in place.
 */
#include "src/surround/nv12_remap.h"

#include <opencv2/imgproc.hpp>

namespace qm::surround {
namespace {

constexpr int kSteps = cv::INTER_TAB_SIZE;  // fractions of a pixel

/// A copy of a matrix's geometry that stays in registers while bytes are stored.
template <typename Pixel>
class Plane {
 public:
  explicit Plane(const cv::Mat& image)
      : pixels_(image.ptr<Pixel>()),
        stride_(static_cast<int>(image.step / sizeof(Pixel))),
        width_(static_cast<unsigned>(image.cols)),
        height_(static_cast<unsigned>(image.rows)) {}

  [[nodiscard]] bool Contains(int x, int y) const {
    // A negative coordinate turns into a huge unsigned number, so one comparison covers both ends.
    return static_cast<unsigned>(x) < width_ && static_cast<unsigned>(y) < height_;
  }
  [[nodiscard]] Pixel At(int x, int y) const { return pixels_[y * stride_ + x]; }
  [[nodiscard]] Pixel AtOrZero(int x, int y) const { return Contains(x, y) ? At(x, y) : Pixel(); }

 private:
  const Pixel* pixels_;
  int stride_;
  unsigned width_, height_;
};

struct ChromaPair {
  uint8_t u, v;
};

uint8_t Interpolate(int top_left, int top_right, int bottom_left, int bottom_right,
                    uint16_t fraction) {
  // The fraction packs both directions as down * 32 + right. A value of 16 means halfway right and
  // 0 down: between 100 and 200 the top row gives 4800, and (4800 * 32 + 512) >> 10 is 150.
  const int right = fraction % kSteps, down = fraction / kSteps;
  const int top = top_left * kSteps + (top_right - top_left) * right;
  const int bottom = bottom_left * kSteps + (bottom_right - bottom_left) * right;
  return static_cast<uint8_t>((top * kSteps + (bottom - top) * down + kSteps * kSteps / 2) >>
                              cv::INTER_BITS2);
}

}  // namespace

Nv12Planes Nv12Planes::operator()(const cv::Rect& window) const {
  return {luma(window), chroma({window.x / 2, window.y / 2, window.width / 2, window.height / 2})};
}

Nv12Planes WrapNv12(const uint8_t* pixels, int width, int height) {
  auto* data = const_cast<uint8_t*>(pixels);  // OpenCV has no read-only header.
  return {cv::Mat(height, width, CV_8UC1, data),
          cv::Mat(height / 2, width / 2, CV_8UC2, data + width * height, width)};
}

void RemapLuma(const cv::Mat& source, const cv::Mat& positions, const cv::Mat& fractions,
               cv::Mat out) {
  const Plane<uint8_t> in(source);
  const int width = out.cols;
  for (int row = 0; row < out.rows; ++row) {
    const auto* position = positions.ptr<cv::Vec2s>(row);
    const auto* fraction = fractions.ptr<uint16_t>(row);
    uint8_t* pixel = out.ptr(row);
    for (int i = 0; i < width; ++i) {
      const int x = position[i][0], y = position[i][1];
      // Two opposite corners inside the plane imply the other two, so the common case needs no
      // further checks. At the border, the missing neighbours count as 0 and darken the blend.
      if (in.Contains(x, y) && in.Contains(x + 1, y + 1)) {
        pixel[i] = Interpolate(in.At(x, y), in.At(x + 1, y), in.At(x, y + 1), in.At(x + 1, y + 1),
                               fraction[i]);
      } else {
        pixel[i] = Interpolate(in.AtOrZero(x, y), in.AtOrZero(x + 1, y), in.AtOrZero(x, y + 1),
                               in.AtOrZero(x + 1, y + 1), fraction[i]);
      }
    }
  }
}

void RemapChroma(const cv::Mat& source, const cv::Mat& positions, cv::Mat out) {
  const Plane<ChromaPair> in(source);
  const int width = out.cols;
  for (int row = 0; row < out.rows; ++row) {
    const auto* position = positions.ptr<cv::Vec2s>(row);
    auto* pair = out.ptr<ChromaPair>(row);
    for (int i = 0; i < width; ++i) pair[i] = in.AtOrZero(position[i][0], position[i][1]);
  }
}

}  // namespace qm::surround
