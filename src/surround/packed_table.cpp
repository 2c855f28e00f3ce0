/*
 * Turns the view's geometry into packed entries, two words for each pixel of each band. Both
 * generators derive their own grid with `CentreCar` and hand `FillBands` a function that projects
 * a grid pixel into a camera's frame. `FillBands` walks the pixels around the vehicle, takes their
 * weights from the seam and lets `zip_data` store them. `lut` must therefore have room for
 * `EntryCount` entries of that derived grid.
 */
#include "src/surround/packed_table.h"

#include <cmath>

#include "platform/numeric_cast.h"
#include "src/camera/rig.h"
#include "src/surround/seam.h"

namespace qm::surround {
namespace {

// Rear and left share code 1, so only an entry's position tells their bands apart.
constexpr uint32_t kCodeOfBand[] = {0, 1, 1, 3};
constexpr uint32_t kLargestCoordinate = 0x7FF;

size_t Area(const _QM_RECT& rect) { return static_cast<size_t>(rect.width) * rect.height; }

uint32_t WholePart(float coordinate) {
  // A NaN fails this test too and becomes 2047. A value just above -1, such as -0.4, still counts
  // as held.
  const bool fits = coordinate > -1 && coordinate < kLargestCoordinate;
  return fits ? SaturateCast<uint32_t>(coordinate) : kLargestCoordinate;
}

uint32_t ToByte(float share) { return SaturateCast<uint8_t>(share * 255); }

uint32_t Fraction(float coordinate) { return ToByte(coordinate - std::trunc(coordinate)); }

// `locate(camera, row, column)` gives a grid pixel's place in that camera's frame.
template <typename Locate>
void FillBands(uint32_t* lut, const Result_Size_Param_Struct& grid, const ViewConfig& config,
               Locate locate) {
  for (int row = 0; row < grid.result_image_height; ++row) {
    const bool at_an_end = row < grid.car_logo_rect.y || row >= grid.car_bottom();
    const Band end_band = row < grid.car_logo_rect.y ? kFrontBand : kRearBand;
    for (int column = 0; column < grid.result_image_width; ++column) {
      const auto write = [&](Band band, float weight) {
        const _QM_RECT rect = grid.BandRect(band);
        // With a 100 x 200 grid and a 20 x 80 vehicle at (40, 60), the right band starts at entry
        // 20000 and is 40 wide. Row 2, column 63 is then entry 20000 + 2 * 40 + 3 = 20083, at word
        // 40166.
        const size_t entry = FirstEntry(grid, band) + (row - rect.y) * rect.width + column - rect.x;
        const _QM_FLOAT_POINT source = locate(kCameraOfBand[band], row, column);
        const float pt[2] = {source.x, source.y};
        zip_data(entry * kWordsPerEntry, pt, weight, lut, kCodeOfBand[band], 0);
      };
      const float end_share =
          at_an_end ? calculate_4_view_weight_curve(end_band, row, column, grid, config) : 0;
      // Beside the vehicle `end_share` is 0, so the side camera gets the full weight. A pixel of
      // the vehicle meets none of the three conditions and has no entry.
      if (at_an_end) write(end_band, end_share);
      if (column < grid.car_logo_rect.x) write(kLeftBand, 1 - end_share);
      if (column >= grid.car_right()) write(kRightBand, 1 - end_share);
    }
  }
}

}  // namespace

size_t FirstEntry(const Result_Size_Param_Struct& grid, Band band) {
  size_t entries = 0;
  for (const Band before : kBands) {
    if (before < band) entries += Area(grid.BandRect(before));
  }
  return entries;
}

size_t EntryCount(const Result_Size_Param_Struct& grid) {
  return FirstEntry(grid, kRightBand) + Area(grid.BandRect(kRightBand));
}

size_t zip_data(size_t index, const float pt[2], float weight, uint32_t* lut, uint32_t code,
                uint32_t flag) {
  // `WholePart` stays within 11 bits and `ToByte` within 8, so no field spills into the next.
  // Column 100, row 50, weight 1 and code 3 give 209767423.
  lut[index] = WholePart(pt[0]) << 21 | WholePart(pt[1]) << 10 | ToByte(weight) << 2 | (code & 3);
  lut[index + 1] = Fraction(pt[0]) << 24 | Fraction(pt[1]) << 16 | (flag & 1) << 15;
  return index;
}

void generate_4_view_lut(uint32_t* lut, const Result_Size_Param_Struct& sizes,
                         const ViewConfig& config,
                         const camera::PerCamera<camera::Camera_Model_Ext_Struct>& poses) {
  const Result_Size_Param_Struct grid =
      CentreCar(sizes.result_image_width, sizes.result_image_height, config, CarWidth::kMadeEven);
  double pixel[2] = {};  // A point outside a table lens's field repeats the entry before it.
  FillBands(lut, grid, config, [&](int number, int row, int column) {
    const camera::Point3f ground = GroundPoint(grid, config, row, column);
    double point[3] = {ground.x, ground.y, 0};
    camera::Transform(poses[number].world_to_camera, point, point);
    camera::ProjectWithSelectedLens(point, number, pixel);
    return _QM_FLOAT_POINT{static_cast<float>(pixel[0]), static_cast<float>(pixel[1])};
  });
}

void generate_4_view_lut_morwent(uint32_t* lut, const Result_Size_Param_Struct& sizes,
                                 const ViewConfig& config) {
  const Result_Size_Param_Struct grid =
      CentreCar(sizes.result_image_width, sizes.result_image_height, config, CarWidth::kAsMeasured);
  const float mm_per_pixel = config.view_width_mm / static_cast<float>(grid.result_image_width);
  // Unlike `GroundPoint`, this has no one-pixel shift and grows downwards: at 10 mm per pixel, row
  // 0 of 200 lies at -1000 mm.
  const auto from_middle = [mm_per_pixel](int pixel, int size) {
    return (static_cast<float>(pixel) - static_cast<float>(size) / 2) * mm_per_pixel;
  };
  FillBands(lut, grid, config, [&](int number, int row, int column) {
    const float ground[2] = {from_middle(row, grid.result_image_height),
                             from_middle(column, grid.result_image_width)};
    return camera::world_to_pic_2D(number, ground);
  });
}

}  // namespace qm::surround
