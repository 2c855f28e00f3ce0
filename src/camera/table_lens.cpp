/*
 * Maps between rays and pixels by interpolating a table of angles and radii, which LookUp reads in
 * either direction when its two columns are exchanged. Both mappings check HasTable first, because
 * LookUp needs two rows. qmLoadIntrinsic fills the columns but leaves the principal point as it
 * was, so that has to be set separately.
 */
#include "src/camera/table_lens.h"

#include <algorithm>
#include <cmath>

#include "platform/files.h"
#include "src/camera/number_reader.h"

namespace qm::camera {
namespace {

constexpr double kDegreesPerRadian = 180 / M_PI;
constexpr size_t kUnusedFileValues = 11;

bool HasTable(const _QM_INTRISIC& lens) {
  return lens.angle_deg.size() >= 2 && lens.radius.size() == lens.angle_deg.size();
}

// Linear between the neighbouring rows; beyond either end, through the two outermost.
float LookUp(const std::vector<float>& keys, const std::vector<float>& values, float key) {
  // Leaving the end keys out of the search holds `above` between 1 and the last index. For keys
  // {0, 10, 20} and key 25 it is 2, so the line through the rows at 10 and 20 is extended.
  const auto above =
      static_cast<size_t>(std::lower_bound(keys.begin() + 1, keys.end() - 1, key) - keys.begin());
  const size_t below = above - 1;
  if (key == keys[below]) return values[below];
  if (key == keys[above]) return values[above];
  return values[below] +
         (values[above] - values[below]) * (key - keys[below]) / (keys[above] - keys[below]);
}

}  // namespace

int Cam_Ray_To_Image_Point_look_table(double pt[2], const double ray[3], const _QM_INTRISIC& lens) {
  const auto x = static_cast<float>(ray[0]);
  const auto y = static_cast<float>(ray[1]);
  const auto z = static_cast<float>(ray[2]);
  const auto angle_deg =
      static_cast<float>(std::acos(z / std::sqrt(x * x + y * y + z * z)) * kDegreesPerRadian);
  // The negated range test also refuses a NaN angle, which a zero ray gives.
  if (!HasTable(lens) ||
      !(angle_deg >= lens.angle_deg.front() && angle_deg <= lens.angle_deg.back())) {
    return 0;
  }
  const float pixels = LookUp(lens.angle_deg, lens.radius, angle_deg) / lens.pixel_size;
  const float off_axis = std::sqrt(x * x + y * y);
  const float scale = pixels < 0.5f || off_axis == 0 ? 0 : pixels / off_axis;
  pt[0] = lens.centre_u + x * scale;
  pt[1] = lens.centre_v + y * scale;
  return 1;
}

void Image_Point_To_Cam_Ray_look_table(double ray[3], const double pt[2],
                                       const _QM_INTRISIC& lens) {
  if (!HasTable(lens)) return;
  const double x = (pt[1] - lens.centre_u) * lens.pixel_size;
  const double y = (pt[0] - lens.centre_v) * lens.pixel_size;
  const double radius = std::hypot(x, y);
  const double angle =
      LookUp(lens.radius, lens.angle_deg, static_cast<float>(radius)) / kDegreesPerRadian;
  // Gives the sideways part the length sin(angle), which together with cos(angle) makes a unit
  // ray.
  const double scale = radius == 0 ? 0 : std::sin(angle) / radius;
  ray[0] = x * scale;
  ray[1] = y * scale;
  ray[2] = std::cos(angle);
}

int qmLoadIntrinsic(const char* path, _QM_INTRISIC& lens) {
  qmReleaseIntrinsic(lens);
  const auto text = zq::platform::ReadTextFile(path);
  if (!text) return 0;

  NumberReader reader(*text);
  int32_t unused[kUnusedFileValues];
  reader.Read(lens.file_values[0], lens.file_values[1], lens.pixel_size);
  reader.ReadArray(unused, kUnusedFileValues);
  // Only complete pairs are stored, which keeps the columns equally long: 0 0 10 0.5 20 gives two
  // rows. A failed read above ends the loop at once.
  for (float angle_deg = 0, radius = 0; reader.Read(angle_deg, radius);) {
    lens.angle_deg.push_back(angle_deg);
    lens.radius.push_back(radius);
  }
  return 1;
}

void qmReleaseIntrinsic(_QM_INTRISIC& lens) {
  // Assigning a new vector gives the memory back; clear() would keep the capacity.
  lens.angle_deg = std::vector<float>();
  lens.radius = std::vector<float>();
}

}  // namespace qm::camera
