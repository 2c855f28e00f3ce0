// The starting poses by homography and the ordered selections of "adas/end_of_line_poses.h", in
// the shape a host calls them: four separate camera records, and plain arrays.

#include "adas/end_of_line_poses.h"
#include "src/calibration/end_of_line/combinations.h"
#include "src/calibration/end_of_line/homography_pose.h"
#include "src/common/no_throw.h"

namespace qm::calibration {
namespace {

bool HoldsFourCameras(camera::Camera_Model_Ext_Struct* const* ext) {
  if (ext == nullptr) return false;
  for (int c = 0; c < kCameraCount; ++c) {
    if (ext[c] == nullptr) return false;
  }
  return true;
}

CameraPoses Gather(camera::Camera_Model_Ext_Struct* const* ext) {
  CameraPoses poses;
  for (int c = 0; c < kCameraCount; ++c) poses[c] = *ext[c];
  return poses;
}

void Scatter(const CameraPoses& poses, camera::Camera_Model_Ext_Struct* const* ext) {
  for (int c = 0; c < kCameraCount; ++c) *ext[c] = poses[c];
}

// Runs `solve` on copies of the four records and writes back whatever it left in them.
template <typename Solve>
int SolveInPlace(const char* name, camera::Camera_Model_Ext_Struct** ext, Solve solve) {
  if (!HoldsFourCameras(ext)) return -1;
  return NoThrow(name, [&] {
    CameraPoses poses = Gather(ext);
    const int result = solve(poses);
    Scatter(poses, ext);
    return result;
  });
}

// Ten items already give 3,628,800 selections of ten; more would print for hours.
constexpr int kMaxPermutedItems = 10;

}  // namespace

int Eol_calculate_init_rt_second_optimize(camera::Camera_Model_Ext_Struct** ext,
                                          camera::Camera_Model_Cam_Int_Struct** /*lenses*/,
                                          camera::Cam_Model64** /*models*/,
                                          Auto_Calib_Struct* /*calib*/) {
  return SolveInPlace(__func__, ext, [](CameraPoses& poses) {
    return Eol_calculate_init_rt_second_optimize(poses);
  });
}

int Eol_calculate_init_rt_runsaic(camera::Camera_Model_Ext_Struct** ext,
                                  camera::Camera_Model_Cam_Int_Struct** /*lenses*/,
                                  camera::Cam_Model64** /*models*/, Auto_Calib_Struct* /*calib*/) {
  return SolveInPlace(__func__, ext,
                      [](CameraPoses& poses) { return Eol_calculate_init_rt_runsaic(poses); });
}

void write_second_optimize(camera::Camera_Model_Ext_Struct** ext) {
  if (!HoldsFourCameras(ext)) return;
  NoThrow(__func__, [&] {
    write_second_optimize(Gather(ext));
    return 0;
  });
}

void pailie(int* items, int n, int k, int /*depth*/) {
  if (n < 0 || n > kMaxPermutedItems || (n > 0 && items == nullptr)) return;
  NoThrow(__func__, [&] {
    pailie(items, n, k);
    return 0;
  });
}

}  // namespace qm::calibration
