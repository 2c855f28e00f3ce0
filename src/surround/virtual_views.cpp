/*
 * Builds sampling tables that show one camera's picture on a plane or a cylinder. Each generator
 * describes its surface as a function from view distances to a camera-frame point; `Sample`
 * projects that point through a lens, and `zip_data_new` packs the source pixel with its four
 * bilinear weights. `resolve_data_from_lut_new` reads an entry back, which is how
 * `generate_plane_quillmar` renders its picture. Source points travel as (row, column), the
 * reverse of the band tables. `view.lut` must hold two words for each pixel of `view.size`.
 */
#include "src/surround/virtual_views.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <opencv2/imgcodecs.hpp>
#include <sstream>
#include <vector>

#include "platform/files.h"
#include "platform/numeric_cast.h"
#include "src/camera/rig.h"
#include "src/surround/packed_table.h"

namespace qm::surround {
namespace {

constexpr uint32_t kBlendBit = 2;

/// Writes a camera-frame point's (row, column).
using Lens = void (*)(const double point[3], int camera, double pt[2]);

void OmniLens(const double point[3], int camera, double pt[2]) {
  camera::vessaro_cam_to_point(point, camera::Rig().vessaro_intrinsic[camera], pt);
}

void SelectedLens(const double point[3], int camera, double pt[2]) {
  camera::ProjectWithSelectedLens(point, camera, pt);
  // `Sample` needs (row, column), so the result is swapped for every lens but the omnidirectional
  // one.
  if (camera::Rig().qm_config.lens_model != camera::kOmniLens) std::swap(pt[0], pt[1]);
}

// `surface(right, down)` gives the camera-frame point at that distance from the view's middle.
template <typename Surface>
void Sample(const VirtualView& view, Lens lens, Surface surface) {
  const double mm_per_pixel = double{view.view_width_mm} / view.size.width;
  size_t index = 0;
  for (int row = 0; row < view.size.height; ++row) {
    for (int column = 0; column < view.size.width; ++column, index += kWordsPerEntry) {
      // Dividing by 2.0 keeps the half pixel of an odd size. With 400 columns over 4000 mm, column
      // 0 lies at -2000 mm and column 399 at 1990 mm.
      const cv::Vec3d point = surface((column - view.size.width / 2.0) * mm_per_pixel,
                                      (row - view.size.height / 2.0) * mm_per_pixel);
      // Reset for each pixel, so a lens that writes nothing gives the frame's first pixel rather
      // than the previous pixel's source.
      double pt[2] = {};
      lens(point.val, view.camera, pt);
      const float source[2] = {static_cast<float>(pt[0]), static_cast<float>(pt[1])};
      zip_data_new(index, source, 1, view.lut, 0);
    }
  }
}

cv::Vec3d ToCamera(const VirtualView& view, cv::Vec3d world) {
  camera::Transform(view.pose.world_to_camera, world.val, world.val);
  return world;
}

cv::Vec3d Position(const VirtualView& view) {
  return cv::Vec3d(view.pose.camera_to_world.translation);
}

// The level direction of the image's rows.
cv::Vec3d Rightward(const VirtualView& view) {
  // The matrix is stored row by row, so elements 0 and 3 are the level part of the camera's x axis
  // in the world. Normalizing makes up for the dropped height, which keeps distances along it in
  // millimetres.
  const double* rotation = view.pose.camera_to_world.rotation;
  return cv::normalize(cv::Vec3d(rotation[0], rotation[3], 0));
}

cv::Vec3d Ahead(const cv::Vec3d& rightward) { return {-rightward[1], rightward[0], 0}; }

// As (right, down, ahead) of the cylinder's axis.
cv::Vec3d OnCylinder(const VirtualView& view, double right, double down) {
  // Half the circumference equals the view's width, so the left edge lies at -90 degrees and the
  // right edge is approached at +90. Distances along the rows are arc lengths.
  const double radius = view.view_width_mm / CV_PI;
  return {radius * std::sin(right / radius), down, radius * std::cos(right / radius)};
}

void SampleUprightCylinder(const VirtualView& view, cv::Vec3d centre, cv::Vec3d rightward) {
  Sample(view, OmniLens, [&](double right, double down) {
    const cv::Vec3d p = OnCylinder(view, right, down);
    // The world's third axis points up, hence the minus sign for `down`.
    return ToCamera(view,
                    centre + p[0] * rightward - cv::Vec3d(0, 0, p[1]) + p[2] * Ahead(rightward));
  });
}

cv::Point2d SampleGround(const VirtualView& view, double shift_right) {
  const cv::Vec3d rightward = Rightward(view);
  // The camera's position dropped to the ground, height 0. Rows above the middle have a negative
  // `down` and so show ground further ahead.
  const cv::Vec3d foot(Position(view)[0], Position(view)[1], 0);
  const auto surface = [&](double right, double down) {
    return ToCamera(view, foot + (right + shift_right) * rightward - down * Ahead(rightward));
  };
  Sample(view, OmniLens, surface);

  double pt[2], ground[3];
  OmniLens(surface(0, 0).val, view.camera, pt);
  // `OmniLens` writes (row, column), while `img_to_world` is given (column, row). The result
  // should come back to the foot moved by `shift_right`.
  std::swap(pt[0], pt[1]);
  camera::img_to_world(&view.pose, view.camera, pt, ground);
  return {ground[0], ground[1]};
}

void PrintPose(std::ostream& text, const char* heading, const camera::Pose& pose) {
  text << heading;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) text << pose.rotation[3 * row + column] << ' ';
    text << pose.translation[row] << '\n';
  }
}

}  // namespace

void zip_data_new(size_t index, const float pt[2], float weight, uint32_t* lut, uint32_t code) {
  const float clamped[2] = {std::clamp<float>(pt[0], 0, camera::kFrameHeight - 1),
                            std::clamp<float>(pt[1], 0, camera::kFrameWidth - 1)};
  // Only word 0 of this call survives; word 1 is replaced below. The row comes first here, so it
  // lands in the upper field.
  zip_data(index, clamped, weight, lut, code, 0);
  // `Sample` passes weight 1, which packs as 255, so its entries do not get this bit.
  if (PackedSample{lut[index]}.weight() != 255) lut[index] |= kBlendBit;

  const float down = clamped[0] - std::floor(clamped[0]);
  const float right = clamped[1] - std::floor(clamped[1]);
  const uint32_t beside = SaturateCast<uint8_t>(255 * right * (1 - down));
  const uint32_t below = SaturateCast<uint8_t>(255 * (1 - right) * down);
  const uint32_t diagonal = SaturateCast<uint8_t>(255 * right * down);
  // The first weight is the remainder, so the four add up to 255 whichever way the casts round.
  // For a source at row 20, column 10.6 they are 102, 153, 0 and 0.
  lut[index + 1] = diagonal << 24 | below << 16 | beside << 8 | (255 - beside - below - diagonal);
}

void bilinear_interpolation_new(const cv::Mat& image, int* out, int x, int y,
                                const std::array<float, 4>& weights) {
  x = std::clamp(x, 0, image.cols - 1);
  y = std::clamp(y, 0, image.rows - 1);
  // The last column and row have no neighbour beyond them, so their pixels are copied unweighted
  // instead of reading past the image.
  const bool at_border = x == image.cols - 1 || y == image.rows - 1;
  for (int channel = 0; channel < image.channels(); ++channel) {
    if (at_border) {
      out[channel] = image.ptr(y, x)[channel];
      continue;
    }
    float sum = 0;
    for (int i = 0; i < 4; ++i) {
      // `i` counts right first, then down: 0 to 3 are (x, y), (x + 1, y), (x, y + 1) and (x + 1, y
      // + 1).
      const uint8_t* neighbour = image.ptr(y + i / 2, x + i % 2);
      sum += weights[i] * neighbour[channel];
    }
    out[channel] = SaturateCast<uint8_t>(sum);
  }
}

void resolve_data_from_lut_new(size_t index, const cv::Mat& image, int* out, const uint32_t* lut) {
  std::array<float, 4> weights;
  for (int i = 0; i < 4; ++i) weights[i] = static_cast<float>(lut[index + 1] >> 8 * i & 0xFF) / 255;
  const PackedSample transposed{lut[index]};
  // The accessors are named for the band tables. Here `row()` returns the source column, hence x,
  // and `column()` the source row.
  bilinear_interpolation_new(image, out, static_cast<int>(transposed.row()),
                             static_cast<int>(transposed.column()), weights);
}

cv::Point2d generate_plane(const VirtualView& view) { return SampleGround(view, 0); }

cv::Point2d generate_plane_right(const VirtualView& view) {
  // Half a width to the right puts the camera's foot on the view's left edge.
  return SampleGround(view, view.view_width_mm / 2);
}

bool generate_plane_quillmar(const VirtualView& view, const cv::Mat& image) {
  // These points are already in the camera's frame, so the pose plays no part. A depth of half the
  // width gives a horizontal field of 90 degrees.
  Sample(view, SelectedLens,
         [&](double right, double down) { return cv::Vec3d(right, down, view.view_width_mm / 2); });

  cv::Mat picture(view.size, image.type());
  std::vector<int> pixel(image.channels());
  for (size_t i = 0; i < picture.total(); ++i) {
    resolve_data_from_lut_new(i * kWordsPerEntry, image, pixel.data(), view.lut);
    // A newly allocated `picture` has no gaps between rows, so one running index reaches each
    // pixel. The copy narrows each channel to a byte, which needs an 8-bit image.
    std::copy(pixel.begin(), pixel.end(), picture.data + i * pixel.size());
  }
  std::vector<uint8_t> jpeg;
  return cv::imencode(".jpg", picture, jpeg) &&
         zq::platform::ReplaceFile("plane.jpg", jpeg.data(), jpeg.size());
}

void generate_plane_quillmar_zhumian(const VirtualView& view) {
  SampleUprightCylinder(view, Position(view), Rightward(view));
}

bool generate_world_coorld_zhumian(const VirtualView& view) {
  // The axis passes through the world's origin at the camera's height. With (1, 0, 0) as
  // rightward, ahead is (0, 1, 0) whatever the camera's heading.
  SampleUprightCylinder(view, {0, 0, Position(view)[2]}, {1, 0, 0});
  std::ostringstream text;
  // Keeps the decimal point a dot under any global locale.
  text.imbue(std::locale::classic());
  PrintPose(text, " inv_R  inv_T\n", view.pose.world_to_camera);
  PrintPose(text, "\n R  T\n", view.pose.camera_to_world);
  return zq::platform::ReplaceFile("..\\RT.txt", text.str());
}

void generate_camera_coorld_zhumian(const VirtualView& view) {
  Sample(view, OmniLens, [&](double right, double down) { return OnCylinder(view, right, down); });
}

}  // namespace qm::surround
