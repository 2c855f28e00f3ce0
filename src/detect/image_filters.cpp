#include "src/detect/image_filters.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace qm::detect {
namespace {

constexpr int kWindow = 5;
constexpr int kWindowPixels = kWindow * kWindow;
constexpr int kTargetRank = kWindowPixels / 2;
constexpr int kWhite = 255;

/// The histogram of a window that moves along a row, and the grey value that follows its middle.
class SlidingMedian {
 public:
  SlidingMedian(const uint8_t* corner, int stride) : corner_(corner), stride_(stride) {
    GetHistLocal(corner, hist_, stride, kWindow, kWindow);
    median_ = GetMedianGry(hist_, kWindowPixels);
    rank_ = std::accumulate(hist_.begin(), hist_.begin() + median_ + 1, 0);
  }

  uint8_t value() const { return static_cast<uint8_t>(median_); }

  void StepRight() {
    CountColumn(corner_, -1);
    CountColumn(corner_ + kWindow, 1);
    ++corner_;
    while (rank_ > kTargetRank && median_ > 0) rank_ -= hist_[median_--];
    while (rank_ < kTargetRank && median_ < kWhite) rank_ += hist_[++median_];
  }

 private:
  void CountColumn(const uint8_t* top, int change) {
    for (int row = 0; row < kWindow; ++row) {
      const uint8_t pixel = top[row * stride_];
      hist_[pixel] += change;
      if (pixel <= median_) rank_ += change;
    }
  }

  const uint8_t* corner_;
  int stride_;
  Histogram hist_{};
  int median_ = 0;
  int rank_ = 0;  // Pixels of the window that are not above `median_`.
};

}  // namespace

void GetHistLocal(const uint8_t* src, Histogram& hist, int stride, int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) ++hist[src[y * stride + x]];
  }
}

int GetMedianGry(const Histogram& hist, int total) {
  int count = 0;
  for (int grey = 0; grey < kWhite; ++grey) {
    count += hist[grey];
    if (count * 2 > total) return grey;
  }
  return kWhite;
}

void GetMedianFilter(const uint8_t* src, int width, int height, uint8_t* dst) {
  std::fill_n(dst, width * height, 0);
  if (width < kWindow) return;
  for (int y = 0; y + kWindow <= height; ++y) {
    SlidingMedian median(src + y * width, width);
    dst[y * width] = median.value();
    for (int x = 1; x + kWindow <= width; ++x) {
      median.StepRight();
      dst[y * width + x] = median.value();
    }
  }
}

void Daxfilter2D_dy(const uint8_t* src, int width, int height, uint8_t* dst) {
  for (int i = 0; i < width * (height - 2); ++i) {
    dst[i] = static_cast<uint8_t>(std::abs(src[i] - src[i + 2 * width]));
  }
}

}  // namespace qm::detect
