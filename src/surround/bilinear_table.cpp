/*
 * Works out where each output pixel lies in the camera frames, then packs the result for fast
 * composition. DescribePixel chooses one or two cameras by the pixel's place around the vehicle
 * and projects its ground point into them. The packing step turns single-camera regions into
 * OpenCV fixed-point maps and corners into sequential records. All maps share two growing vectors,
 * so a map is remembered by its offset and not by a pointer.
 */
#include "src/surround/bilinear_table.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/numeric_cast.h"
#include "src/surround/seam.h"

namespace qm::surround {

// Dividing by the depth puts the point on the plane at distance 1, which the lens projection takes
// as its input.
_QM_FLOAT_POINT cam_point_to_img(int camera, const CameraRecords& cameras, camera::Point3f point) {
  return ProjectNormalised(cameras[camera].lens, point.x / point.z, point.y / point.z);
}

_QM_FLOAT_POINT world_point_to_img(camera::Point3f point, int camera,
                                   const CameraRecords& cameras) {
  return cam_point_to_img(camera, cameras, Transform(cameras[camera].world_to_camera, point));
}

namespace bilinear360 {
namespace {

constexpr int kWhole = 256;  // the weight of one pixel along one axis
constexpr Band kEndBands[] = {kFrontBand, kRearBand};

// Ties go to even.
int LowerNeighbourWeight(float coordinate) {
  // The nearer the coordinate is to its floor, the larger the weight: 10.25 gives 256 * 0.75 =
  // 192, which leaves 64 for the next pixel.
  return SaturateCast(std::nearbyint(kWhole * (1 - (coordinate - std::floor(coordinate)))));
}

_BirdPixelBase DescribePixel(const Result_Size_Param_Struct& sizes, const ViewConfig& config,
                             const CameraRecords& cameras, int row, int column) {
  const auto sample = [&](Band band, float share) -> SourcePoint {
    const _QM_FLOAT_POINT point =
        world_point_to_img(GroundPoint(sizes, config, row, column), kCameraOfBand[band], cameras);
    return {point, qmBilinearRemap_ucbufxfy(point, camera::kFrameWidth),
            SaturateCast<uint8_t>(share * 255)};
  };
  const _QM_RECT& car = sizes.car_logo_rect;
  const bool at_an_end = row < car.y || row >= sizes.car_bottom();
  const bool at_a_side = column < car.x || column >= sizes.car_right();
  // Holds a meaningful band only when `at_an_end` is true; beside the vehicle it falls to the rear
  // band and is not used. `side` works likewise.
  const Band end = row < car.y ? kFrontBand : kRearBand;
  const Band side = column < car.x ? kLeftBand : kRightBand;

  if (at_an_end && at_a_side) {
    // The two shares are complementary, so a share of 1 for the end camera becomes 255 and leaves
    // the side camera 0.
    const float share = calculate_4_view_weight_curve(end, row, column, sizes, config);
    return {sample(end, share), sample(side, 1 - share)};
  }
  if (at_an_end || at_a_side) return {sample(at_an_end ? end : side, 1), {}};
  // Under the vehicle no camera is sampled. The entry only keeps the table rectangular, so that
  // row * width + column finds every pixel.
  return {{{}, {}, 255}, {}};
}

// Of each `step` x `step` block the last pixel counts, in a plane that many times smaller.
_PixelMatYuv PackMap(_BirdPixelBaseYuvBin& bin, const std::vector<_BirdPixelBase>& table,
                     const cv::Rect& rect, int step) {
  if (rect.empty()) return {};
  cv::Mat_<cv::Point2f> map(rect.size() / step);
  for (int y = 0; y < map.rows; ++y) {
    for (int x = 0; x < map.cols; ++x) {
      // With step 2, map entry (0, 0) reads the pixel at offset (1, 1) of the region, the same
      // choice that the corner blending makes for chroma.
      const int row = rect.y + (y + 1) * step - 1, column = rect.x + (x + 1) * step - 1;
      const _QM_FLOAT_POINT point =
          table[row * bin.sizes.result_image_width + column].primary.point;
      // Luma coordinates shrink with the plane: x = 101 becomes 50.5 in the half-size chroma
      // plane.
      map(y, x) = cv::Point2f(point.x, point.y) / step;
    }
  }
  cv::Mat positions, fractions;
  // Splits each coordinate into a whole position and an index of its interpolation fraction, the
  // form that cv::remap reads fastest.
  cv::convertMaps(map, cv::noArray(), positions, fractions, CV_16SC2, false);
  return saveMapToBuffer(bin, positions, fractions);
}

BlendRecord ToRecord(const SourcePoint& source) {
  return {source.weights, SaturateCast<int16_t>(source.point.x),
          SaturateCast<int16_t>(source.point.y), source.blend};
}

void PackCorners(_BirdPixelBaseYuvBin& bin, const std::vector<_BirdPixelBase>& table, Band band) {
  const Result_Size_Param_Struct& sizes = bin.sizes;
  const _QM_RECT rect = sizes.BandRect(band);
  CornerRecords& records = bin.corners[band];
  for (int row = rect.y; row < rect.y + rect.height; ++row) {
    for (int column = 0; column < rect.width; ++column) {
      const bool left = column < sizes.car_logo_rect.x;
      if (!left && column < sizes.car_right()) continue;
      // An end band spans the full output width, so its width also serves as the row length of the
      // table.
      const _BirdPixelBase& pixel = table[row * rect.width + column];
      // `end` receives a record for both corners, while the side record goes to one list only.
      // `end` is therefore as long as `left` and `right` together, and the composer depends on it.
      records.end.push_back(ToRecord(pixel.primary));
      (left ? records.left : records.right).push_back(ToRecord(pixel.side));
    }
  }
}

}  // namespace

// For (10.25, 20.5), left is 192 and top 128, which gives {24576, 24576, 8192, 8192}. From the
// last column on, or left of column 0, the whole weight stays on the left pixel, so the right one
// counts for nothing.
Weights qmBilinearRemap_ucbufxfy(_QM_FLOAT_POINT point, int width) {
  const bool between_columns = point.x >= 0 && point.x < static_cast<float>(width - 1);
  const int left = between_columns ? LowerNeighbourWeight(point.x) : kWhole;
  const int top = LowerNeighbourWeight(point.y);
  const int right = kWhole - left, bottom = kWhole - top;
  return {left * top, left * bottom, right * top, right * bottom};
}

// Luma needs one map entry for each pixel and chroma a quarter more, hence 5 / 4. Taking the
// vehicle's columns and rows away leaves the four corners joined together: 320 x 360 with a
// vehicle of 80 x 160 has 240 * 200 = 48000 corner pixels, each with two records.
size_t DataBytes(const Result_Size_Param_Struct& sizes) {
  size_t map_entries = 0;
  for (const Band band : kBands) map_entries += SingleCameraRect(sizes, band).area() * 5 / 4;
  const size_t corner_pixels = (sizes.result_image_width - sizes.car_logo_rect.width) *
                               (sizes.result_image_height - sizes.car_logo_rect.height);
  return map_entries * (sizeof(cv::Vec2s) + sizeof(uint16_t)) +
         corner_pixels * 2 * sizeof(BlendRecord);
}

cv::Rect SingleCameraRect(const Result_Size_Param_Struct& sizes, Band band) {
  const _QM_RECT whole = sizes.BandRect(band);
  const _QM_RECT& car = sizes.car_logo_rect;
  if (band == kFrontBand || band == kRearBand) return {car.x, whole.y, car.width, whole.height};
  return {whole.x, car.y, whole.width, car.height};
}

std::vector<_BirdPixelBase> generate_4_view_lut_weight_birdPicLut(
    const Result_Size_Param_Struct& sizes, const ViewConfig& config, const CameraRecords& cameras) {
  std::vector<_BirdPixelBase> table;
  table.reserve(sizes.result_image_width * sizes.result_image_height);
  for (int row = 0; row < sizes.result_image_height; ++row) {
    for (int column = 0; column < sizes.result_image_width; ++column) {
      table.push_back(DescribePixel(sizes, config, cameras, row, column));
    }
  }
  return table;
}

_BirdPixelBaseYuvBin generate_4_view_lut_bin_weight(const Result_Size_Param_Struct& sizes,
                                                    const std::vector<_BirdPixelBase>& table) {
  _BirdPixelBaseYuvBin bin;
  // Must come first: the packing below reads the output width and the bands from `bin.sizes`.
  bin.sizes = sizes;
  for (const Band band : kBands) {
    bin.luma_maps[band] = PackMap(bin, table, SingleCameraRect(sizes, band), 1);
    bin.chroma_maps[band] = PackMap(bin, table, SingleCameraRect(sizes, band), 2);
  }
  allocBufferFusion(bin);
  for (const Band band : kEndBands) PackCorners(bin, table, band);
  return bin;
}

_PixelMatYuv saveMapToBuffer(_BirdPixelBaseYuvBin& bin, const cv::Mat& positions,
                             const cv::Mat& fractions) {
  // The offset is taken before the insertions. One offset is enough for both vectors because each
  // map adds equally many positions and fractions.
  const _PixelMatYuv map = {positions.cols, positions.rows, bin.positions.size()};
  bin.positions.insert(bin.positions.end(), positions.begin<cv::Vec2s>(),
                       positions.end<cv::Vec2s>());
  bin.fractions.insert(bin.fractions.end(), fractions.begin<uint16_t>(), fractions.end<uint16_t>());
  return map;
}

// cv::Mat wants a mutable pointer, hence the casts, but writing through these headers would alter
// the table. They own nothing: `bin` must outlive them and its vectors must not grow meanwhile.
// The map must not be empty, which RemapBand ensures by returning early for an empty region.
void loadBufferToMap(const _BirdPixelBaseYuvBin& bin, const _PixelMatYuv& map, cv::Mat& positions,
                     cv::Mat& fractions) {
  const cv::Size size(map.width, map.height);
  positions = cv::Mat(size, CV_16SC2, const_cast<cv::Vec2s*>(&bin.positions[map.first]));
  fractions = cv::Mat(size, CV_16UC1, const_cast<uint16_t*>(&bin.fractions[map.first]));
}

void allocBufferFusion(_BirdPixelBaseYuvBin& bin) {
  const int left_width = bin.sizes.BandRect(kLeftBand).width;
  const int right_width = bin.sizes.BandRect(kRightBand).width;
  for (const Band band : kEndBands) {
    const int rows = bin.sizes.BandRect(band).height;
    // Each row of an end band has a left and a right corner, as wide as the side bands.
    bin.corners[band].end.reserve(rows * (left_width + right_width));
    bin.corners[band].left.reserve(rows * left_width);
    bin.corners[band].right.reserve(rows * right_width);
  }
}

}  // namespace bilinear360
}  // namespace qm::surround
