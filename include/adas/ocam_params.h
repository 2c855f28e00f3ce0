// The lens record of the fisheye cameras. C++ only.

#pragma once

#include <cstdint>

namespace qm {

/// The polynomial model of an omnidirectional lens. The first image coordinate is the row.
struct _OcamParams {
  float pol[5];      ///< a ray's axial component by pixel radius, lowest power first
  float invpol[30];  ///< pixel radius by a ray's elevation, highest power first; a zero ends it
  double xc, yc;     ///< image centre, first and second coordinate
  double c, d, e;    ///< the sensor's affine distortion [[c, d], [e, 1]]
  int32_t reserved[2];
};
static_assert(sizeof(_OcamParams) == 192);

}  // namespace qm
