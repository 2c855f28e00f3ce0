// The bird view's grid: pixels over a rectangle of ground, with the vehicle in the middle and its
// front at the top. Four bands surround the vehicle, one for each camera, and overlap at the
// corners.
#pragma once

#include <array>
#include <cstdint>

#include "adas/geometry.h"
#include "src/camera/calibration_block.h"

namespace qm::surround {

/// Also the order in which the composers take the cameras' frames.
enum Band : int { kFrontBand, kRearBand, kLeftBand, kRightBand };
inline constexpr std::array<Band, 4> kBands = {kFrontBand, kRearBand, kLeftBand, kRightBand};
inline constexpr std::array<camera::CameraNumber, 4> kCameraOfBand = {
    camera::kFront, camera::kRear, camera::kLeft, camera::kRight};

/// NV12 frames, by band.
using BandFrames = std::array<const uint8_t*, 4>;

inline constexpr uint8_t kGrey = 128;

struct Result_Size_Param_Struct {
  int32_t result_image_height;
  int32_t result_image_width;
  _QM_RECT car_logo_rect;

  /// The first column right of the vehicle, and the first row behind it.
  [[nodiscard]] int32_t car_right() const { return car_logo_rect.x + car_logo_rect.width; }
  [[nodiscard]] int32_t car_bottom() const { return car_logo_rect.y + car_logo_rect.height; }

  /// A band with both of its corners.
  [[nodiscard]] _QM_RECT BandRect(Band band) const;
};

struct Junc_View_4_Config_Common_Struct_RAVELIN {
  float car_length_mm;
  float car_width_mm;
  float view_width_mm;
  float junction_angle_deg[4];   ///< front-left, front-right, rear-left, rear-right
  float seam_width = 70;         ///< pixels over which two cameras blend
  float seam_curve_length = 60;  ///< pixels over which the seam narrows to the vehicle's corner
};
using ViewConfig = Junc_View_4_Config_Common_Struct_RAVELIN;

[[nodiscard]] ViewConfig ConfigOf(const camera::t_bv_init_params& block);

enum class CarWidth { kAsMeasured, kMadeEven };

/// A grid of this size with the vehicle centred in it.
[[nodiscard]] Result_Size_Param_Struct CentreCar(int32_t width, int32_t height,
                                                 const ViewConfig& config, CarWidth rule);

/// The ground that a pixel shows. The origin lies one pixel left of and below the grid's middle.
[[nodiscard]] camera::Point3f GroundPoint(const Result_Size_Param_Struct& grid,
                                          const ViewConfig& config, int row, int column);

}  // namespace qm::surround
