// Starting poses of the four surround cameras from an end-of-line station's point pairs, by
// homography, and the counting and listing of ordered selections. For a host that runs its own
// end-of-line procedure; the library's own calibration does not call these.
//
// The pose routines work on the end-of-line stage's process-wide point arrays and lens records:
// call them on one thread, never while a surround calibration runs. Cameras are numbered 0 left,
// 1 front, 2 right, 3 rear. Millimetres and radians. C++ only. An entry that fails inside returns
// -1 or does nothing.
#pragma once

#include "adas/camera_pose.h"
#include "adas/export.h"

namespace qm::camera {

// Taken for the shape of the calls only; no routine here reads them, so they may be null.
struct Camera_Model_Cam_Int_Struct;
struct Cam_Model64;

}  // namespace qm::camera

namespace qm::calibration {

struct Auto_Calib_Struct;  // taken for the shape of the calls only; may be null

/// `ext` is an array of four pointers, each to a record of 248 bytes.
///
/// Poses of the four cameras, `ext[0]` to `ext[3]`, from all of each camera's stored pairs, with
/// the lens that the rig selects. 0; -1 for a null `ext` or camera record, or when a camera's
/// pairs give no homography, which leaves that camera and those after it unchanged.
ADAS_API int Eol_calculate_init_rt_second_optimize(camera::Camera_Model_Ext_Struct** ext,
                                                   camera::Camera_Model_Cam_Int_Struct** lenses,
                                                   camera::Cam_Model64** models,
                                                   Auto_Calib_Struct* calib);

/// Reads each camera's pairs from its point files and solves every subset of six with the
/// omnidirectional lens; the last subset's pose stays in `ext[c]`. 0; -1 for a null `ext` or
/// camera record, or unless there are 6 to 12 points.
ADAS_API int Eol_calculate_init_rt_runsaic(camera::Camera_Model_Ext_Struct** ext,
                                           camera::Camera_Model_Cam_Int_Struct** lenses,
                                           camera::Cam_Model64** models, Auto_Calib_Struct* calib);

/// Replaces the stored ground points by where the poses `ext[0]` to `ext[3]` put the image points,
/// so that a second refinement draws the front and rear cameras onto their neighbours. Nothing for
/// a null `ext` or camera record.
ADAS_API void write_second_optimize(camera::Camera_Model_Ext_Struct** ext);

/// n! / (n - k)!, saturated; 0 unless 0 <= k <= n.
ADAS_API int sumpailie(int n, int k);

/// Prints every ordered selection of `k` of `items[0..n-1]` (4 n bytes), one per line, each item
/// followed by a space, in lexicographic order of the items' positions; one empty line for k = 0.
/// Nothing unless 0 <= k <= n <= 10, or for null `items` with n above 0. `depth` is the level of
/// the listing's recursion, 0 from outside, and is not read.
ADAS_API void pailie(int* items, int n, int k, int depth);

}  // namespace qm::calibration
