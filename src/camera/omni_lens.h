// The omnidirectional polynomial lens, in its two records. A direct polynomial gives a ray's axial
// component by pixel radius, an inverse one the radius by the ray's elevation. Re-entrant.
#pragma once

#include <cstdint>

#include "adas/ocam_params.h"

namespace qm::camera {

/// The record of the lens polynomial file. Its image points are (row, column).
struct Camera_Model_Cam_Int_Struct {
  int32_t pol_length;
  float pol[16];  ///< lowest power first
  int32_t invpol_length;
  float invpol[30];  ///< lowest power first
  float column_centre;
  float row_centre;
  float c, d, e;   ///< the sensor's affine distortion [[c, d], [e, 1]]
  float scale[2];  ///< this, `flag` and `lens_table_index` serve the end-of-line stage only
  int32_t width;
  int32_t height;
  uint8_t flag;
  int32_t lens_table_index;
};

/// 0, or 1 with the record unchanged when the file is missing or incomplete, or a polynomial
/// does not fit.
int Load_Camera_Model_Int(Camera_Model_Cam_Int_Struct* lens, const char* path);

void Image_Point_To_Cam_Ray(double ray[3], const double pt[2],
                            const Camera_Model_Cam_Int_Struct* lens);
/// Returns the ray's elevation above the sensor plane, in radians.
double Cam_Ray_To_Image_Point(double pt[2], const double ray[3],
                              const Camera_Model_Cam_Int_Struct* lens);

void vessaro_cam_to_point(const double ray[3], const _OcamParams& lens, double pt[2]);
/// Takes the point's coordinates the other way round than `vessaro_cam_to_point` gives them.
void vessaro_point_to_cam(double ray[3], const double pt[2], const _OcamParams& lens);

}  // namespace qm::camera
