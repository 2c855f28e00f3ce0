#include "src/camera/calibration_block.h"

#include <algorithm>
#include <iterator>

#include "platform/numeric_cast.h"

namespace qm::camera {
namespace {

bool CarFitsGrid(const t_bv_init_params& block) {
  const auto view_mm = static_cast<float>(block.view_width_mm);
  return block.view_width_mm > 0 && block.car_width_mm > 0 && block.car_length_mm > 0 &&
         GridPixels(static_cast<float>(block.car_width_mm), view_mm) <= kGridWidth &&
         GridPixels(static_cast<float>(block.car_length_mm), view_mm) <= kGridHeight;
}

}  // namespace

int32_t GridPixels(float length_mm, float view_width_mm, int32_t grid_width) {
  return SaturateCast(length_mm / (view_width_mm / static_cast<float>(grid_width)));
}

int32_t EvenCarWidth(int32_t car_width_mm, int32_t view_width_mm) {
  const auto view_mm = static_cast<float>(view_width_mm);
  const int32_t pixels = GridPixels(static_cast<float>(car_width_mm), view_mm);
  if (pixels % 2 == 0) return car_width_mm;
  return SaturateCast((pixels + 1.0) * (view_mm / kGridWidth) + 0.5);
}

bool HasUsableGeometry(const t_bv_init_params& block) {
  return block.version == kBlockVersion && block.grid_width == kGridWidth &&
         block.grid_height == kGridHeight && CarFitsGrid(block) &&
         std::all_of(std::begin(block.junction_angle_deg), std::end(block.junction_angle_deg),
                     [](int32_t angle) { return angle > 0 && angle < 90; });
}

t_bv_init_params MakeBlock(float view_width_mm, float car_width_mm, float car_length_mm,
                           float junction_angle_deg) {
  t_bv_init_params block{};
  block.version = kBlockVersion;
  block.grid_width = kGridWidth;
  block.grid_height = kGridHeight;
  for (int32_t& angle : block.junction_angle_deg) angle = SaturateCast(junction_angle_deg);
  block.view_width_mm = SaturateCast(view_width_mm);
  block.car_width_mm = EvenCarWidth(SaturateCast(car_width_mm), block.view_width_mm);
  block.car_length_mm = SaturateCast(car_length_mm);
  return block;
}

}  // namespace qm::camera
