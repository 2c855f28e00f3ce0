// The tables of the bilinear bird view, whose grid is the output itself. They are built in two
// steps: one record for each pixel, then the compact form that the composer reads. The vehicle's
// rectangle must have an even position and size, so that no chroma pair straddles two regions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <opencv2/core/mat.hpp>
#include <vector>

#include "src/surround/view_grid.h"

namespace qm::surround {

using CameraRecords = camera::PerCamera<camera::_intrin_extrin_param>;

[[nodiscard]] _QM_FLOAT_POINT cam_point_to_img(int camera, const CameraRecords& cameras,
                                               camera::Point3f point);
[[nodiscard]] _QM_FLOAT_POINT world_point_to_img(camera::Point3f point, int camera,
                                                 const CameraRecords& cameras);
[[nodiscard]] inline _QM_FLOAT_POINT world_point_to_img_cam0(camera::Point3f point,
                                                             const CameraRecords& cameras) {
  return world_point_to_img(point, 0, cameras);
}

namespace bilinear360 {

/// Of (x, y), (x, y + 1), (x + 1, y) and (x + 1, y + 1); they add up to 65536.
using Weights = std::array<int32_t, 4>;

/// The weights of a point in a frame of `width` columns. No column outside the frame has any.
[[nodiscard]] Weights qmBilinearRemap_ucbufxfy(_QM_FLOAT_POINT point, int width);

struct SourcePoint {
  _QM_FLOAT_POINT point;
  Weights weights;
  uint8_t blend;  ///< this camera's share; 255 is all
};

struct _BirdPixelBase {
  SourcePoint primary;  ///< in a corner, the front or the rear camera
  SourcePoint side;     ///< in a corner only
};

/// One camera's part in one corner pixel.
struct BlendRecord {
  Weights weights;
  int16_t x, y;
  uint8_t blend;
};

/// Where a pair of fixed-point maps lies in its table.
struct _PixelMatYuv {
  int32_t width, height;
  size_t first;
};

/// The two corners at one end of the vehicle. Each list is in raster order.
struct CornerRecords {
  std::vector<BlendRecord> end;  ///< the front or the rear camera, for both corners
  std::vector<BlendRecord> left, right;
};

struct _BirdPixelBaseYuvBin {
  Result_Size_Param_Struct sizes{};
  std::array<_PixelMatYuv, 4> luma_maps{};  ///< by band
  std::array<_PixelMatYuv, 4> chroma_maps{};
  std::vector<cv::Vec2s> positions;  ///< of all maps, one after the other
  std::vector<uint16_t> fractions;
  std::array<CornerRecords, 2> corners;  ///< of the front and the rear band
};

/// The memory that the compact table may take. A small vehicle has large corners, which cost most.
inline constexpr size_t kDataBudgetBytes = 3 << 20;
[[nodiscard]] size_t DataBytes(const Result_Size_Param_Struct& sizes);

/// A band without its corners: what its camera sees alone.
[[nodiscard]] cv::Rect SingleCameraRect(const Result_Size_Param_Struct& sizes, Band band);

/// One record for each pixel, row after row.
[[nodiscard]] std::vector<_BirdPixelBase> generate_4_view_lut_weight_birdPicLut(
    const Result_Size_Param_Struct& sizes, const ViewConfig& config, const CameraRecords& cameras);

[[nodiscard]] _BirdPixelBaseYuvBin generate_4_view_lut_bin_weight(
    const Result_Size_Param_Struct& sizes, const std::vector<_BirdPixelBase>& table);

/// Appends a pair from `cv::convertMaps` to the table.
[[nodiscard]] _PixelMatYuv saveMapToBuffer(_BirdPixelBaseYuvBin& bin, const cv::Mat& positions,
                                           const cv::Mat& fractions);
/// Makes the two matrices headers over a saved pair.
void loadBufferToMap(const _BirdPixelBaseYuvBin& bin, const _PixelMatYuv& map, cv::Mat& positions,
                     cv::Mat& fractions);
/// Reserves room for the corner records that `bin.sizes` calls for.
void allocBufferFusion(_BirdPixelBaseYuvBin& bin);

}  // namespace bilinear360
}  // namespace qm::surround
