/*
 * Places the vehicle in the grid and derives from that rectangle the area of each band and the
 * ground behind each pixel. Whoever writes a table and whoever reads it must call `CentreCar` with
 * the same size, config and width rule, or their band offsets differ.
 */
#include "src/surround/view_grid.h"

#include <algorithm>

namespace qm::surround {

_QM_RECT Result_Size_Param_Struct::BandRect(Band band) const {
  switch (band) {
    case kFrontBand:
      return {0, 0, result_image_width, car_logo_rect.y};
    case kRearBand:
      return {0, car_bottom(), result_image_width, result_image_height - car_bottom()};
    case kLeftBand:
      return {0, 0, car_logo_rect.x, result_image_height};
    default:
      return {car_right(), 0, result_image_width - car_right(), result_image_height};
  }
}

ViewConfig ConfigOf(const camera::t_bv_init_params& block) {
  // The seam's width and curve length keep their defaults, as nothing below sets them.
  ViewConfig config{};
  config.car_length_mm = static_cast<float>(block.car_length_mm);
  config.car_width_mm = static_cast<float>(block.car_width_mm);
  config.view_width_mm = static_cast<float>(block.view_width_mm);
  std::copy_n(block.junction_angle_deg, 4, config.junction_angle_deg);
  return config;
}

Result_Size_Param_Struct CentreCar(int32_t width, int32_t height, const ViewConfig& config,
                                   CarWidth rule) {
  int32_t car_width = camera::GridPixels(config.car_width_mm, config.view_width_mm, width);
  if (rule == CarWidth::kMadeEven) car_width += car_width % 2;
  // The length is scaled by the view's width as well, because pixels are square on the ground.
  const int32_t car_length = camera::GridPixels(config.car_length_mm, config.view_width_mm, width);
  return {
      height, width, {(width - car_width) / 2, (height - car_length) / 2, car_width, car_length}};
}

camera::Point3f GroundPoint(const Result_Size_Param_Struct& grid, const ViewConfig& config, int row,
                            int column) {
  const float mm_per_pixel = config.view_width_mm / static_cast<float>(grid.result_image_width);
  // In a grid 400 wide that shows 4000 mm, column 199 gives 0 and column 0 gives -1990 mm.
  const int right = column + 1 - grid.result_image_width / 2;
  const int ahead = grid.result_image_height / 2 + 1 - row;
  return {static_cast<float>(right) * mm_per_pixel, static_cast<float>(ahead) * mm_per_pixel, 0};
}

}  // namespace qm::surround
