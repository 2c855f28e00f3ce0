#pragma once

#include <array>
#include <cstddef>

#include "src/common/geometry_types.h"
#include "src/detect/image_view.h"

namespace qm::detect {

struct Tensor;

constexpr ImageSize kFaceImageSize{256, 256};
constexpr ImageSize kEyeStripSize{128, 64};

template <size_t N>
struct Landmarks {
  static constexpr int kCount = N;
  std::array<_QM_POINT, N> points{};
  std::array<float, N> scores{};  ///< Heatmap peaks; 0 for a point that was not found.
};

/// The usual 68-point layout, in pixels of the face image.
using FaceLandmarks = Landmarks<68>;

/// In pixels of the eye strip: six points for the eye on the image's left, six for the other. Each
/// six are a corner, two on the upper lid, the other corner, and two on the lower lid.
using EyeLandmarks = Landmarks<12>;

/// The indices from `first` up to, but without, `end`.
struct LandmarkRange {
  int first;
  int end;

  [[nodiscard]] constexpr int size() const { return end - first; }
};

// Left and right as the image shows them.
constexpr LandmarkRange kWholeFace{0, 68};
constexpr LandmarkRange kLeftEye{36, 42};
constexpr LandmarkRange kRightEye{42, 48};
constexpr LandmarkRange kBothEyes{36, 48};
constexpr LandmarkRange kMouth{48, 68};
constexpr int kNoseTip = 30;
constexpr int kLeftMouthCorner = 48;
constexpr int kRightMouthCorner = 54;

_QM_FLOAT_POINT Centre(const FaceLandmarks& face, LandmarkRange range);
float MeanScore(const FaceLandmarks& face, LandmarkRange range);
/// The mean of the `count` lowest scores in the range.
float MeanOfLowestScores(FaceLandmarks face, LandmarkRange range, int count);

inline float GetFaceLandMarksAverageValue(const FaceLandmarks& face) {
  return MeanScore(face, kWholeFace);
}

/// Reads one heatmap per landmark. False, with `face` unchanged, when there are too few.
bool ReadFaceHeatmaps(const Tensor& heatmaps, FaceLandmarks& face);

/// Reads the eye network's layer: twelve heatmaps, or else pairs of coordinates from -0.5 to 0.5.
/// Returns the number of values read.
int GetEyeLandMarks(const Tensor& layer, EyeLandmarks& eyes);

}  // namespace qm::detect
