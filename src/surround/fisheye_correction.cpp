/*
 * Builds lookup maps for a window of the corrected grid, then applies them to NV12 frames and to
 * lists of points. The init function aligns the window first; BuildMaps then works out a source
 * position for each corrected pixel and notes the reverse direction in frame-sized images. Frames
 * are corrected through the forward maps, points through the inverse ones. Both paths check
 * complete() first, because a window that cannot be aligned leaves the maps empty. Map columns
 * count from the crop's left edge, so a frame has to be cropped before it is remapped.
 */
#include "src/surround/fisheye_correction.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/numeric_cast.h"
#include "src/common/print.h"
#include "src/surround/nv12_remap.h"

namespace qm::surround {
namespace {

constexpr int kAlignment = 32;

// Rounds down to a multiple of 32: 100 gives 96, and anything from 0 to 31 gives 0.
int AlignDown(int length) { return length / kAlignment * kAlignment; }

void AlignRows(DETECT_POSITION& rect, int height) {
  rect.bottom = std::min(rect.bottom, height - 1);
  // The top is made even before the height is taken, so the row gained counts towards the
  // rounding. With top 5, bottom 104 and 200 rows, the top becomes 4, the height of 101 shrinks to
  // 96 and the bottom ends at 99.
  rect.top = std::max(rect.top, 0) & ~1;
  rect.bottom = std::min(rect.top + AlignDown(rect.height()), height) - 1;
}

// A rectangle near either edge of the area is moved onto that edge.
void AlignColumns(DETECT_POSITION& rect, int width) {
  rect.right = std::min(rect.right, width - 1);
  if (rect.left < kAlignment / 2) {
    rect.left = 0;
    // The width is measured after the left bound has moved: 10 to 99 becomes 0 to 99, which is 100
    // columns, and then 0 to 95.
    rect.right = AlignDown(rect.width()) - 1;
  } else if (rect.right < width - kAlignment) {
    rect.left &= ~3;
    rect.right = rect.left + AlignDown(rect.width()) - 1;
  } else {
    // The right bound has to move first, since the new left bound is counted back from the widened
    // rectangle. In 200 columns, 50 to 180 becomes 50 to 199, and its 150 columns shrink to 128,
    // giving 72 to 199.
    rect.right = width - 1;
    rect.left = width - AlignDown(rect.width());
  }
}

/// One of the two viewing angles of a corrected pixel.
struct ViewAngle {
  float cot_squared;  // of the angle from the optical axis
  float sign;         // -1 left of the axis or above it
};

// Single precision throughout: which source pixel a truncation picks depends on it.
std::vector<ViewAngle> ViewAngles(int first, int count, float scale, int radius) {
  std::vector<ViewAngle> angles;
  for (int pixel = first; pixel < first + count; ++pixel) {
    const int unscaled = SaturateCast(static_cast<float>(pixel) / scale);
    // Falls linearly from pi at the grid's start to pi / 2 on the optical axis, where the unscaled
    // pixel equals the radius. For a radius of 100, unscaled pixel 150 gives pi / 4, hence a
    // squared tangent of 1 and a positive sign.
    const auto angle = static_cast<float>(M_PI - unscaled * M_PI / (2 * radius));
    const float tangent = std::tan(angle);
    angles.push_back({tangent * tangent, angle < M_PI / 2 ? 1.0f : -1.0f});
  }
  return angles;
}

// The source's distance from the circle's centre, in the direction of `along`.
float SourceOffset(ViewAngle along, ViewAngle across, int radius) {
  // On the optical axis the squared cotangent is huge but finite in single precision, so the
  // offset comes out near 0. With `across` on the axis and `along` at 45 degrees the last term
  // vanishes, and a radius of 100 gives 100 / sqrt(2), about 70.7.
  return along.sign * static_cast<float>(radius) /
         std::sqrt(along.cot_squared + 1 + along.cot_squared / across.cot_squared);
}

// True when the coordinate truncates to a pixel that has a next one.
bool HasNeighbour(float coordinate, int size) {
  // The lower bound is -1 because truncation towards zero turns -0.5 into 0. A NaN fails both
  // comparisons and counts as outside.
  return coordinate > -1 && coordinate < static_cast<float>(size - 1);
}

std::vector<cv::Mat> BuildMaps(const FisheyeWindow& window, const DETECT_POSITION& cut,
                               int radius) {
  const auto columns = ViewAngles(cut.left, cut.width(), window.scale, radius);
  const auto rows = ViewAngles(cut.top, cut.height(), window.scale, radius);
  const cv::Point2f centre = cv::Point(radius, window.frame.height / 2);
  cv::Mat_<cv::Point2f> sources(cut.height(), cut.width());
  cv::Mat_<cv::Point2f> chroma_sources(sources.size() / 2);
  cv::Mat1f inverse_columns(window.frame, 0.0f), inverse_rows(window.frame, 0.0f);

  for (int i = 0; i < sources.rows; ++i) {
    for (int j = 0; j < sources.cols; ++j) {
      cv::Point2f source = centre + cv::Point2f(SourceOffset(columns[j], rows[i], radius),
                                                SourceOffset(rows[i], columns[j], radius));
      if (HasNeighbour(source.x, window.frame.width) &&
          HasNeighbour(source.y, window.frame.height)) {
        const cv::Point pixel(SaturateCast(source.x), SaturateCast(source.y));
        // The truncated source pixel remembers which corrected pixel used it. When several
        // corrected pixels share one source, the last one written stays.
        inverse_columns(pixel) = static_cast<float>(j);
        inverse_rows(pixel) = static_cast<float>(i);
      } else {
        // Such a pixel samples the crop's top-left corner and leaves no trace in the inverse maps.
        source = {};
      }
      sources(i, j) = source;
      // Four luma pixels write to one chroma entry, and the one at the odd row and odd column
      // comes last and decides. The cut's sides are multiples of 32, so the halved size loses
      // nothing.
      chroma_sources(i / 2, j / 2) = source / 2;
    }
  }

  std::vector<cv::Mat> maps(kCorrectionMapCount);
  maps[kFloatSources] = sources;
  cv::convertMaps(sources, cv::noArray(), maps[kLumaPositions], maps[kLumaFractions], CV_16SC2);
  // The last argument asks for nearest-neighbour positions, which is why the fractions stay empty.
  cv::convertMaps(chroma_sources, cv::noArray(), maps[kChromaPositions], maps[kChromaFractions],
                  CV_16SC2, true);
  // Near the centre a corrected pixel spans several source pixels; these inherit a neighbour's.
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
  // Dilation takes the largest value of a 3 x 3 block, so gaps holding 0 are filled, and a filled
  // pixel may also take a neighbour's larger index.
  cv::morphologyEx(inverse_columns, maps[kInverseColumns], cv::MORPH_DILATE, kernel);
  cv::morphologyEx(inverse_rows, maps[kInverseRows], cv::MORPH_DILATE, kernel);
  return maps;
}

int ConvertPoints(int count, const _QM_FLOAT_POINT* points, _QM_FLOAT_POINT* out,
                  const CorrectionMaps& set) {
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const cv::Point source(SaturateCast(points[i].x), SaturateCast(points[i].y));
    // Must come before the lookups, as at() does not check its bounds in release builds.
    if (!cv::Rect({}, set.frame).contains(source)) continue;
    const _QM_FLOAT_POINT corrected = {set.maps[kInverseColumns].at<float>(source),
                                       set.maps[kInverseRows].at<float>(source)};
    // Survivors are packed together in their input order, so an output index need not match its
    // input index. `out` needs room for `count` points.
    if (corrected.x != 0 && corrected.y != 0) out[kept++] = corrected;
  }
  return kept;
}

}  // namespace

// A rectangle that starts out below 32 on a side is refused unchanged; a later refusal leaves it
// modified.
int qmCheckByteAlignedArea32x32(DETECT_POSITION* rect, int width, int height) {
  if (rect->width() < kAlignment || rect->height() < kAlignment) return 0;
  AlignRows(*rect, height);
  AlignColumns(*rect, width);
  const auto fits = [](int length, int limit) {
    return length % kAlignment == 0 && length >= kAlignment && length <= limit;
  };
  // Clamping can eat up a rectangle that passed the first test. In 640 columns, 630 to 700 keeps
  // 10 columns, which round down to 0.
  if (fits(rect->width(), width) && fits(rect->height(), height)) return 1;
  QM_PRINT("x=%d,y=%d,w=%d,h=%d\n", rect->left, rect->top, rect->width(), rect->height());
  return 0;
}

CorrectionMaps qmCorrectFishEyeMapInit_float_xy_cutMap(const FisheyeWindow& window) {
  CorrectionMaps set;
  set.frame = window.frame;
  set.crop = {window.left_margin, 0, window.frame.width - window.left_margin - window.right_margin,
              window.frame.height};
  set.radius = set.crop.width / 2;

  const int grid = SaturateCast(static_cast<float>(2 * set.radius) * window.scale);
  const auto part = [grid](float share) { return SaturateCast(static_cast<float>(grid) * share); };
  // With nothing cut on the right this bound equals `grid`, one past the last column, and the
  // alignment clamps it. For a grid of 1500 and shares of 0.25, columns 375 to 1125 are aligned to
  // 372 to 1107, which is 736 wide.
  DETECT_POSITION cut = {part(window.cut_left), grid - part(window.cut_right), part(window.cut_top),
                         grid - part(window.cut_bottom)};
  if (qmCheckByteAlignedArea32x32(&cut, grid, grid) == 0) return set;
  set.cut = {cut.width(), cut.height()};
  set.maps = BuildMaps(window, cut, set.radius);
  return set;
}

void qmCorrectFishEyeMapProcessFloat(const uint8_t* frame, const CorrectionMaps& maps,
                                     uint8_t* out) {
  if (!maps.complete()) return;
  // Cropping only makes new headers over the same pixels, and it moves column 0 to where the maps
  // expect it.
  const Nv12Planes source = WrapNv12(frame, maps.frame.width, maps.frame.height)(maps.crop);
  const Nv12Planes picture = WrapNv12(out, maps.cut.width, maps.cut.height);
  RemapLuma(source.luma, maps.maps[kLumaPositions], maps.maps[kLumaFractions], picture.luma);
  RemapChroma(source.chroma, maps.maps[kChromaPositions], picture.chroma);
}

std::array<int, 2> QmDrawCarLineCorrect(int count, const _QM_FLOAT_POINT* points1,
                                        const _QM_FLOAT_POINT* points2, _QM_FLOAT_POINT* out1,
                                        _QM_FLOAT_POINT* out2, const CorrectionMaps& maps) {
  if (!maps.complete()) return {};
  return {ConvertPoints(count, points1, out1, maps), ConvertPoints(count, points2, out2, maps)};
}

}  // namespace qm::surround
