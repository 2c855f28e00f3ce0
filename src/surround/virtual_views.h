// Experimental single-camera views, on a plane or a cylinder. The service does not use them.
//
// Their tables have one entry of two words for each pixel, row after row:
//
//   word 0   bits 21-31 row, 10-20 column, 2-9 weight, 0-1 a code; bit 1 also marks a blend
//   word 1   from the lowest byte up, the weights of (x, y), (x + 1, y), (x, y + 1) and
//            (x + 1, y + 1); they add up to 255
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <opencv2/core/mat.hpp>

#include "src/surround/view_grid.h"

namespace qm::surround {

/// Writes the entry whose word 0 is `lut[index]`. `pt` is (row, column), clamped into the frame.
void zip_data_new(size_t index, const float pt[2], float weight, uint32_t* lut, uint32_t code);

/// Writes one value for each channel of an 8-bit image. `weights` are in the order of word 1.
void bilinear_interpolation_new(const cv::Mat& image, int* out, int x, int y,
                                const std::array<float, 4>& weights);
inline constexpr auto bilinear_interpolation_new0 = bilinear_interpolation_new;

/// Samples the image at the entry whose word 0 is `lut[index]`.
void resolve_data_from_lut_new(size_t index, const cv::Mat& image, int* out, const uint32_t* lut);

struct VirtualView {
  int camera;
  uint32_t* lut;  ///< receives the table
  cv::Size size;
  float view_width_mm;  ///< of the surface; pixels are square on it
  camera::Camera_Model_Ext_Struct pose;
};

// Through the rig's omnidirectional lens, unless stated. An upright plane stands half its width
// from the camera, and a cylinder spans half a turn.

/// The ground around the camera's foot. Returns the ground point that the middle pixel's source
/// shows, as a check of the lens's inverse.
cv::Point2d generate_plane(const VirtualView& view);
/// The same for the ground on the camera's right.
cv::Point2d generate_plane_right(const VirtualView& view);
/// A plane square to the optical axis, through the selected lens. Saves what it shows of the
/// 1280 x 720 `image` as "plane.jpg"; false when it could not.
bool generate_plane_quillmar(const VirtualView& view, const cv::Mat& image);
/// A cylinder about the camera's vertical, facing where the camera does.
void generate_plane_quillmar_zhumian(const VirtualView& view);
/// A cylinder about the vehicle's vertical, facing forward. Also writes the pose to a text file;
/// false when it could not.
bool generate_world_coorld_zhumian(const VirtualView& view);
/// A cylinder about the image's vertical.
void generate_camera_coorld_zhumian(const VirtualView& view);

}  // namespace qm::surround
