// Straightens the picture of a fisheye blind-spot camera.
//
// The lens is taken for an orthographic one whose image circle is as wide as the crop. The
// corrected picture is a window of a square grid over that circle, in which the horizontal and the
// vertical viewing angle grow linearly. There is no state: any thread may use its own maps, or
// share built ones.
#pragma once

#include <array>
#include <cstdint>
#include <opencv2/core/mat.hpp>
#include <vector>

#include "adas/geometry.h"

namespace qm::surround {

/// Inclusive bounds.
struct DETECT_POSITION {
  int32_t left, right, top, bottom;

  [[nodiscard]] int32_t width() const { return right - left + 1; }
  [[nodiscard]] int32_t height() const { return bottom - top + 1; }
};

/// Shrinks a rectangle to multiples of 32 inside a `width` x `height` area. 1 when that worked.
int qmCheckByteAlignedArea32x32(DETECT_POSITION* rect, int width, int height);

struct FisheyeWindow {
  cv::Size frame;
  int left_margin, right_margin;                   ///< frame columns beside the image circle
  float cut_left, cut_top, cut_right, cut_bottom;  ///< fractions of the grid that are left out
  float scale;                                     ///< grid pixels per frame pixel
};

/// The order of `CorrectionMaps::maps`. Source columns count from the crop's left edge.
enum CorrectionMap : size_t {
  kFloatSources,   ///< CV_32FC2: the source of each corrected pixel
  kLumaPositions,  ///< the same as a fixed-point pair
  kLumaFractions,
  kChromaPositions,  ///< nearest chroma pair
  kChromaFractions,  ///< always empty
  kInverseColumns,   ///< CV_32FC1, frame-sized: the corrected column of each source; 0 for none
  kInverseRows,
  kCorrectionMapCount
};

struct CorrectionMaps {
  cv::Size frame;
  cv::Rect crop;   ///< the frame's part that holds the image circle
  int radius = 0;  ///< of that circle
  cv::Size cut;    ///< of the corrected picture
  std::vector<cv::Mat> maps;

  /// False when the window could not be aligned.
  [[nodiscard]] bool complete() const { return maps.size() >= kCorrectionMapCount; }
};

[[nodiscard]] CorrectionMaps qmCorrectFishEyeMapInit_float_xy_cutMap(const FisheyeWindow& window);

/// Corrects an NV12 frame into an NV12 picture of the cut size. Incomplete maps do nothing.
void qmCorrectFishEyeMapProcessFloat(const uint8_t* frame, const CorrectionMaps& maps,
                                     uint8_t* out);

/// Carries two lists of `count` points (crop column, frame row) into the corrected picture. Points
/// outside it are dropped; returns how many each output received.
std::array<int, 2> QmDrawCarLineCorrect(int count, const _QM_FLOAT_POINT* points1,
                                        const _QM_FLOAT_POINT* points2, _QM_FLOAT_POINT* out1,
                                        _QM_FLOAT_POINT* out2, const CorrectionMaps& maps);

}  // namespace qm::surround
