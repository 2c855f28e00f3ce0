/*
 * Reads landmark positions out of network output and averages them over ranges of the face. For
 * heatmaps, the highest cell of each channel is found, refined to a fraction of a cell by
 * comparing it with its right and lower neighbours, and converted to pixels; the peak's height
 * becomes the score. The averages divide by the size of the range, so a range must not be empty.
 */
#include "src/detect/driver/landmarks.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "src/common/numeric_cast.h"
#include "src/detect/network/tensor.h"

namespace qm::detect {
namespace {

constexpr float kPixelsPerCell = 4.0f;
constexpr float kMinPeak = 0.1f;

// Variances, in cells squared, of the Gaussians that the networks were trained to draw.
constexpr float kFaceVariance = 2.25f;
constexpr float kEyeVariance = 1.0f;

struct Peak {
  int32_t x = 0;
  int32_t y = 0;
  float value = 0.0f;
};

/// The first cell with the largest positive value; the corner when there is none.
Peak FindPeak(const Tensor& heatmaps, int32_t channel) {
  Peak peak;
  for (int32_t y = 0; y < heatmaps.height; ++y) {
    const float* row = heatmaps.Row(channel, y);
    if (!AnyAbove(row, heatmaps.width, peak.value)) continue;
    const float* highest = std::max_element(row, row + heatmaps.width);
    peak = {static_cast<int32_t>(highest - row), y, *highest};
  }
  return peak;
}

/// The centre of the Gaussian that has the value `here` at `cell` and `next` one cell further on.
float Refine(int32_t cell, float here, float next, float variance) {
  // For a Gaussian the logarithm of the ratio is linear in the centre's place. At cell 10 with
  // variance 2.25, equal values give 10.5, and 1.0 followed by 0.8 gives 2.25 * -0.223 + 10.5,
  // about 10.0.
  if (here <= 0.0f || next <= 0.0f) return static_cast<float>(cell);
  return variance * (std::log(next) - std::log(here)) + (static_cast<float>(cell) + 0.5f);
}

// The half cell leads to the cell's middle: cell 10 covers pixels 40 to 44 and gives 42.
int32_t CellToPixel(float cell) { return SaturateCast<int32_t>((cell + 0.5f) * kPixelsPerCell); }

template <size_t N>
void ReadHeatmaps(const Tensor& heatmaps, float variance, Landmarks<N>& landmarks) {
  for (int32_t i = 0; i < Landmarks<N>::kCount; ++i) {
    const Peak peak = FindPeak(heatmaps, i);
    // A peak in the last column or row is refined along neither axis and stays at its cell.
    const bool has_neighbours = peak.x + 1 < heatmaps.width && peak.y + 1 < heatmaps.height;
    const float right = has_neighbours ? heatmaps.At(i, peak.x + 1, peak.y) : 0.0f;
    const float below = has_neighbours ? heatmaps.At(i, peak.x, peak.y + 1) : 0.0f;
    landmarks.points[i] = {CellToPixel(Refine(peak.x, peak.value, right, variance)),
                           CellToPixel(Refine(peak.y, peak.value, below, variance))};
    // The position is written even for a point not found, so callers must go by the score: an
    // empty heatmap yields pixel (2, 2) with score 0.
    landmarks.scores[i] = peak.value < kMinPeak ? 0.0f : peak.value;
  }
}

int32_t OffsetToPixel(float offset, int32_t extent) {
  // An offset of 0.25 across 128 pixels gives 96.
  return SaturateCast<int32_t>((offset + 0.5f) * static_cast<float>(extent));
}

}  // namespace

_QM_FLOAT_POINT Centre(const FaceLandmarks& face, LandmarkRange range) {
  _QM_FLOAT_POINT sum{0.0f, 0.0f};
  for (int i = range.first; i < range.end; ++i) {
    sum.x += static_cast<float>(face.points[i].x);
    sum.y += static_cast<float>(face.points[i].y);
  }
  const auto count = static_cast<float>(range.size());
  return {sum.x / count, sum.y / count};
}

float MeanScore(const FaceLandmarks& face, LandmarkRange range) {
  return std::accumulate(face.scores.begin() + range.first, face.scores.begin() + range.end, 0.0f) /
         static_cast<float>(range.size());
}

// Works on a copy, because sorting parts the scores from their points. `count` must lie between 1
// and the size of the range.
float MeanOfLowestScores(FaceLandmarks face, LandmarkRange range, int count) {
  std::sort(face.scores.begin() + range.first, face.scores.begin() + range.end);
  return MeanScore(face, {range.first, range.first + count});
}

bool ReadFaceHeatmaps(const Tensor& heatmaps, FaceLandmarks& face) {
  if (heatmaps.channels < FaceLandmarks::kCount) return false;
  ReadHeatmaps(heatmaps, kFaceVariance, face);
  return true;
}

int GetEyeLandMarks(const Tensor& layer, EyeLandmarks& eyes) {
  // Twelve channels are always taken as heatmaps. The other form leaves `eyes.scores` untouched,
  // and an odd last value is dropped: 7 channels fill 3 points and return 6.
  if (layer.channels == EyeLandmarks::kCount) {
    ReadHeatmaps(layer, kEyeVariance, eyes);
    return layer.channels;
  }
  const int points = std::min(layer.channels / 2, EyeLandmarks::kCount);
  for (int i = 0; i < points; ++i) {
    eyes.points[i] = {OffsetToPixel(layer.data[2 * i], kEyeStripSize.width),
                      OffsetToPixel(layer.data[2 * i + 1], kEyeStripSize.height)};
  }
  return 2 * points;
}

}  // namespace qm::detect
