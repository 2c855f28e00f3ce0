#include "src/calibration/search/bilateral_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace qm::calibration {
namespace {

int RangeDistance(const cv::Vec<uint8_t, 1>& p, const cv::Vec<uint8_t, 1>& q) {
  return std::abs(p[0] - q[0]);
}

int RangeDistance(const cv::Vec3b& p, const cv::Vec3b& q) {
  return (2 * std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2])) >> 2;
}

// First-order smoothing along lines of one length. A step in the guide image cuts the feedback.
class LineSmoother {
 public:
  LineSmoother(float sigma_spatial, float sigma_range, int length) {
    const auto alpha = static_cast<float>(std::exp(-std::sqrt(2.0) / (sigma_spatial * length)));
    gain_ = 1 - alpha;
    for (size_t step = 0; step < feedback_.size(); ++step) {
      feedback_[step] = alpha * std::exp(-static_cast<float>(step) / (sigma_range * 255));
    }
  }

  // Replaces each row by the mean of a run from the left and a run from the right.
  template <typename Pixel, typename Sample>
  void SmoothRows(const cv::Mat_<Pixel>& guide, cv::Mat_<Sample>& samples) const {
    std::vector<Sample> from_left(samples.cols);
    const int last = samples.cols - 1;
    for (int y = 0; y < samples.rows; ++y) {
      const Pixel* pixel = guide[y];
      Sample* row = samples[y];
      const auto advance = [&](const Sample& carried, int from, int to) {
        return row[to] * gain_ + carried * feedback_[RangeDistance(pixel[from], pixel[to])];
      };
      from_left[0] = row[0];
      for (int x = 1; x <= last; ++x) from_left[x] = advance(from_left[x - 1], x - 1, x);
      Sample from_right = row[last];
      for (int x = last; x >= 0; --x) {
        if (x < last) from_right = advance(from_right, x + 1, x);
        row[x] = (from_left[x] + from_right) * 0.5f;
      }
    }
  }

 private:
  float gain_;
  std::array<float, 256> feedback_;
};

// The channels are smoothed together with a constant 1, which then normalises them.
template <int kChannels>
cv::Mat _recursive_bf(const cv::Mat& image, float sigma_spatial, float sigma_range) {
  using Pixel = cv::Vec<uint8_t, kChannels>;
  using Sample = cv::Vec<float, kChannels + 1>;
  const cv::Mat_<Pixel> guide = image;

  cv::Mat_<Sample> rows(image.size());
  std::transform(guide.begin(), guide.end(), rows.begin(), [](const Pixel& pixel) {
    Sample sample = Sample::all(1);
    std::copy_n(pixel.val, kChannels, sample.val);
    return sample;
  });
  LineSmoother(sigma_spatial, sigma_range, image.cols).SmoothRows(guide, rows);
  cv::Mat_<Sample> columns = rows.t();
  LineSmoother(sigma_spatial, sigma_range, image.rows)
      .SmoothRows(cv::Mat_<Pixel>(guide.t()), columns);

  cv::Mat_<Pixel> result(columns.size());
  std::transform(columns.begin(), columns.end(), result.begin(), [](const Sample& sample) {
    // Rounding errors must not drop a flat area to the level below its own.
    constexpr float kRoundingAllowance = 0.01f;
    Pixel pixel;
    for (int c = 0; c < kChannels; ++c) {
      pixel[c] = static_cast<uint8_t>(sample[c] / sample[kChannels] + kRoundingAllowance);
    }
    return pixel;
  });
  return result.t();
}

}  // namespace

cv::Mat RBFillter(const cv::Mat& image, float sigma_spatial, float sigma_range) {
  if (image.empty()) return {};
  return image.channels() == 1 ? _recursive_bf<1>(image, sigma_spatial, sigma_range)
                               : _recursive_bf<3>(image, sigma_spatial, sigma_range);
}

}  // namespace qm::calibration
