// Starting poses by homography, for stations with table or omnidirectional lenses, which the
// perspective-n-point start cannot serve. All of it works on the rig and the workspace.
#pragma once

#include <cstdint>

#include "src/calibration/end_of_line/calibration_tag.h"

namespace qm::calibration {

/// A pose and how it fared in `paramer_error`.
struct Runsac_Para {
  camera::Camera_Model_Ext_Struct model;
  float error = 0;  ///< of the last point, in pixels
  int32_t inliers = 0;
};

/// From all of each camera's pairs, with the lens that the rig's `if_use_factory` selects. 0, or
/// -1 when there are too few.
int Eol_calculate_init_rt_second_optimize(CameraPoses& ext);

/// Reads each camera's pairs from its point files and solves every subset of six with the
/// omnidirectional lens; the last one's pose stays. 0, or -1 unless there are 6 to 12 points.
int Eol_calculate_init_rt_runsaic(CameraPoses& ext);

/// Reprojects a camera's pairs with the omnidirectional lens. Returns the new `error`.
float paramer_error(Runsac_Para& para, int camera);

/// Replaces the ground points by where the side cameras see them, so that a second refinement
/// draws the front and rear cameras onto their neighbours.
void write_second_optimize(const CameraPoses& ext);

}  // namespace qm::calibration
