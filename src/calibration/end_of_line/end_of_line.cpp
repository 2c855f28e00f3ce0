/*
 * Runs the end-of-line calibration of the vehicle's cameras from matched image and ground points.
 * `Eol_Init` prepares the station's targets in a handle that `Eol_Process` requires; that call
 * stores the point pairs, estimates the poses and accepts them only if they are plausible.
 * `Eol_Get_Result` fetches the outcome afterwards. Settings live in the shared camera rig and not
 * in the handle, so two calibrations must not run at once.
 */
#include "src/calibration/end_of_line/end_of_line.h"

#include <algorithm>
#include <new>

#include "src/calibration/end_of_line/pose_refinement.h"
#include "src/camera/rig.h"
#include "src/common/no_throw.h"
#include "src/common/print.h"

namespace qm::calibration {
namespace {

void CopyDesign(const Smc_Cal_Tag& tag, CameraPoses& ext, CameraLenses& intr) {
  for (int camera = 0; camera < kCameraCount; ++camera) {
    intr[camera] = tag.cameras[camera].lens;
    ext[camera] = ToCameraModel(cv::Vec6f(tag.cameras[camera].nominal_pose.data()));
  }
}

// Points given in mirrored order fit a camera under the floor perfectly, so the error cannot tell.
bool IsAboveFloor(const camera::Camera_Model_Ext_Struct& model) {
  // The range check refuses NaN and infinite values; the translation's third element is the
  // camera's height.
  return cv::checkRange(ToPoseVector(model)) && model.camera_to_world.translation[2] > 0;
}

}  // namespace

int Eol_Init(EolHandle* handle, const Smc_Cal_Tag& tag) {
  EolHandle calib(new (std::nothrow) Auto_Calib_Struct{});
  if (!calib) {
    QM_PRINT("malloc p_calib memmory error.\n");
    return kEolNoMemory;
  }
  calib->layout_type = static_cast<uint32_t>(tag.station.layout_type);
  calib->width_extent = tag.station.width_extent;
  calib->length_extent = tag.station.length_extent;
  for (int camera = 0; camera < kCameraCount; ++camera) {
    Eol_config_chessboard_params(calib.get(), camera);
    Eol_calc_pattern_trans(calib.get(), tag.station, camera);
  }
  *handle = std::move(calib);
  return 0;
}

int Eol_Process(const EolHandle& handle, const Smc_Cal_Tag& tag, const TargetPoints& image,
                const TargetPoints& ground, float residual[kCameraCount]) {
  if (!handle) return -1;
  camera::CalibrationConfig& config = camera::Rig().qm_config;
  // The list is evaluated before the assignment, so `skip_initial_pose` keeps the value set
  // earlier while the other fields are reset.
  config = {kTargetPoints, 0, camera::kFisheyeLens, 0, 0, 0, 0, config.skip_initial_pose};

  return NoThrow("Eol_Process", [&] {
    CameraPoses ext;
    CameraLenses intr;
    CopyDesign(tag, ext, intr);
    StorePointPairs(image, ground);
    // With the first estimate skipped, the refinement starts from the designed poses.
    if (config.skip_initial_pose == 0 && Eol_calculate_init_rt(ext) != 0) return -1;
    EOL_pose_estimator(ext, intr, tag, residual);  // The caller judges by the residuals.
    // A single implausible camera fails the whole calibration.
    return std::all_of(ext.begin(), ext.end(), IsAboveFloor) ? 0 : -1;
  });
}

void Eol_Get_Result(CameraPoses& ext, CameraLenses& intr, const Smc_Cal_Tag& tag) {
  CopyDesign(tag, ext, intr);
  EOL_get_result(ext, intr);
}

bool EOL_Smc_Cfg(PerCamera<camera::Cam_Model64>& models, CameraLenses& intr, CameraPoses& ext,
                 const Smc_Cal_Tag& tag) {
  CopyDesign(tag, ext, intr);
  for (int camera = 0; camera < kCameraCount; ++camera) {
    const camera::Camera_Model_Cam_Int_Struct& lens = intr[camera];
    const auto table = static_cast<size_t>(lens.lens_table_index);
    // A negative index would become a huge one in the cast, so one comparison covers both ends. On
    // failure, the models of the cameras before this one have already been set.
    if (table >= tag.lens_tables.size()) return false;
    Cam_InitIntrinsic64(&models[camera], lens.width, lens.height, tag.lens_tables[table].data(),
                        lens.column_centre, lens.row_centre, lens.c, lens.d, lens.e, lens.scale[0],
                        lens.scale[1], lens.flag);
  }
  return true;
}

}  // namespace qm::calibration
