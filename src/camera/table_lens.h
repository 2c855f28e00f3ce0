// A lens as its maker tabulates it: image radius by angle of incidence. Re-entrant.
#pragma once

#include <cstdint>
#include <vector>

namespace qm::camera {

struct _QM_INTRISIC {
  int32_t file_values[2] = {};   ///< the file's first two numbers; no mapping uses them
  float pixel_size = 0;          ///< in the unit of `radius`
  std::vector<float> angle_deg;  ///< ascending
  std::vector<float> radius;     ///< one for each angle, ascending
  double centre_u = 0;           ///< principal point; not part of the file
  double centre_v = 0;
};

/// 1, or 0 with `pt` unchanged for a ray outside the table or a table of fewer than two rows.
int Cam_Ray_To_Image_Point_look_table(double pt[2], const double ray[3], const _QM_INTRISIC& lens);

/// The unit ray of a point given as (v, u), the other way round than the projection gives it.
/// Extrapolates beyond the table; a table of fewer than two rows leaves `ray` unchanged.
void Image_Point_To_Cam_Ray_look_table(double ray[3], const double pt[2], const _QM_INTRISIC& lens);

/// Replaces the tables by the file's. 1 when the file could be read, else 0 and no tables.
int qmLoadIntrinsic(const char* path, _QM_INTRISIC& lens);
void qmReleaseIntrinsic(_QM_INTRISIC& lens);

}  // namespace qm::camera
