// The camera text file, in which the installer describes the four cameras.
//
// It has three tables at fixed lines; all other lines are free text. Each table has the rows
// "Front", "Left", "Right" and "Rear", in that order, and each row is its label and numbers:
//
//   lines 11 to 14   the ground-to-image homography, row-major
//   lines 30 to 33   the position x, y, z in metres, then three angles in radians
//   lines 37 to 40   k1, k2, k3, k4, cx, cy, fx, fy
#pragma once

#include <string>

namespace qm::camera {

/// Loads the file into the rig's `intrinsic` and `morwent_RPN`. A row that is missing or has the
/// wrong label leaves its values as they were. 0, or -1 when the file cannot be read.
int read_camera_txt(const std::string& path);

}  // namespace qm::camera
