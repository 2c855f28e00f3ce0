#include "src/calibration/surround_calibration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <opencv2/calib3d.hpp>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "src/calibration/end_of_line/end_of_line.h"
#include "src/calibration/end_of_line/pose_refinement.h"
#include "src/calibration/fisheye.h"
#include "src/calibration/search/auto_calibration.h"
#include "src/calibration/target_agreement.h"
#include "src/camera/camera_text_file.h"
#include "src/camera/rig.h"
#include "src/common/print.h"

namespace qm::calibration {
namespace {

using camera::t_bv_init_params;

bool HasSeamAngles(const t_bv_init_params& block) {
  return std::all_of(std::begin(block.junction_angle_deg), std::end(block.junction_angle_deg),
                     [](int32_t angle) { return angle > 0 && angle < 90; });
}

// The block's sizes and angles, provided that a bird view can be built on them. A refusal is
// printed with the figure that caused it.
std::optional<t_bv_init_params> PlanBlock(const _QmFisheyeCameraCalibration& site) {
  const bool finite = std::isfinite(site.fVisionField + site.fCarWidth + site.fCarLen);
  const t_bv_init_params block =
      camera::MakeBlock(site.fVisionField, site.fCarWidth, site.fCarLen, site.fFusionAngle);
  if (finite && HasUsableGeometry(block)) return block;
  if (finite && !HasSeamAngles(block)) {
    QM_PRINT("fFusionAngle=%f is no seam angle between 0 and 90 degrees\n", site.fFusionAngle);
  } else {
    QM_PRINT("fVisionField=%f cannot show a vehicle of fCarLen=%f,fCarWidth=%f\n",
             site.fVisionField, site.fCarLen, site.fCarWidth);
  }
  return std::nullopt;
}

// Until the search has run, no target counts as found.
void MarkUnsearched(_QmCalibrationErrorInfo& report) {
  for (int32_t(&words)[3] : report.nSearchResult) {
    std::fill(std::begin(words), std::end(words), auto360::kNotFound);
  }
}

// In metres.
TargetPoints GroundPoints(const _QmFisheyeCameraCalibration& site) {
  struct Edges {
    float inner, outer;
  };
  const auto edges = [](float sign, float gap_from_centre, float size) {
    return Edges{sign * gap_from_centre / 1000, sign * (gap_from_centre + size) / 1000};
  };
  const float half_width = site.fCarWidth / 2, half_length = site.fCarLen / 2;
  const auto [li, lo] = edges(-1, half_width + site.fLeftDistance, site.fCornerChessBoardWidth);
  const auto [ri, ro] = edges(1, half_width + site.fRightDistance, site.fCornerChessBoardWidth);
  const auto [bi, bo] = edges(-1, half_length + site.fRearDistance, site.fCornerChessBoardLength);
  const auto [fi, fo] = edges(1, half_length + site.fFrontDistance, site.fCornerChessBoardLength);

  TargetPoints points;
  points[camera::kLeft] = {
      {{lo, bo}, {lo, bi}, {li, bo}, {li, bi}, {lo, fi}, {lo, fo}, {li, fi}, {li, fo}}};
  points[camera::kFront] = {
      {{lo, fo}, {li, fo}, {lo, fi}, {li, fi}, {ri, fo}, {ro, fo}, {ri, fi}, {ro, fi}}};
  points[camera::kRight] = {
      {{ro, fo}, {ro, fi}, {ri, fo}, {ri, fi}, {ro, bi}, {ro, bo}, {ri, bi}, {ri, bo}}};
  points[camera::kRear] = {
      {{ro, bo}, {ri, bo}, {ro, bi}, {ri, bi}, {li, bo}, {lo, bo}, {li, bi}, {lo, bi}}};
  return points;
}

void PrintGroundPoints(const TargetPoints& points) {
  for (int i = 0; i < kCameraCount; ++i) {
    QM_PRINT("i===================%d\n", i);
    for (int j = 0; j < kTargetPoints; ++j) {
      QM_PRINT("j=%d,world_corner_points.x=%f,y=%f\n", j, points[i][j].x, points[i][j].y);
    }
  }
}

// An incomplete file leaves the rig with the lenses that the running bird view was built on.
bool LoadLenses(const std::string& path) {
  PerCamera<camera::FisheyeLens>& intrinsic = camera::Rig().intrinsic;
  const PerCamera<camera::FisheyeLens> before = intrinsic;
  intrinsic = {};
  QM_PRINT("pCameraIntrinsicConfPathName=%s\n", path.c_str());
  const auto has_focus = [](const auto& lens) { return lens.fx() > 0 && lens.fy() > 0; };
  if (camera::read_camera_txt(path) != 0) {  // which has said why
    intrinsic = before;
    return false;
  }
  if (std::all_of(intrinsic.begin(), intrinsic.end(), has_focus)) return true;
  QM_PRINT("%s: a camera has no focal length\n", path.c_str());
  intrinsic = before;
  return false;
}

void PrintSearchRequest(const _QmFisheyeCameraCalibration& site) {
  QM_PRINT(
      "before qmAuto360Calibration,cornerBlackSize=%f,centerBlackSize=%f,centerBlackRows=%d,"
      "centerBlackCols=%d\n",
      site.fCornerChessBoardWidth, site.fCenterChessBoardWidth, site.centerBlackRows,
      site.centerBlackCols);
  QM_PRINT("pCameraCalibration->fCarWidth=%f,pCameraCalibration->fCarLen=%f\n", site.fCarWidth,
           site.fCarLen);
  QM_PRINT(
      "fChessToCarFrontSide=%f,fChessToCarRearSide=%f,fChessToCarLeftSide=%f,"
      "fChessToCarRightSide=%f,fChesscorner2center=%f\n",
      site.fFrontDistance, site.fRearDistance, site.fLeftDistance, site.fRightDistance,
      site.fCornerToCenterDistance);
}

void ReportSearch(int camera, const auto360::CameraFindings& found,
                  _QmCalibrationErrorInfo& report) {
  int32_t* words = report.nSearchResult[kHostPosition[camera]];
  const char* name = camera::g_camera_name[camera];
  words[0] = found.target_result[0];
  words[1] = found.target_result[1];
  words[2] = found.centre_result;
  QM_PRINT("after qmAuto360Calibration ret_%sChn_leftSide=%d\n", name, words[0]);
  QM_PRINT("after qmAuto360Calibration ret_%sChn_rightSide=%d\n", name, words[1]);
  QM_PRINT("after qmAuto360Calibration ret_%sChn_Center=%d\n", name, words[2]);
}

// The search goes round each target; the pose estimation takes it row by row.
void TakePoints(int camera, const auto360::CameraFindings& found, TargetPoints& points) {
  constexpr int kSlots[kTargetPoints] = {0, 1, 3, 2, 4, 5, 7, 6};
  QM_PRINT("vAllChnOutPoints2f[%d]->size=%d\n", camera, kTargetPoints);
  for (int n = 0; n < kTargetPoints; ++n) {
    const cv::Point2f point = points[camera][kSlots[n]] = found.points[n];
    QM_PRINT("vAllChnOutPoints2f[%d]->at(%d).x=%f,vAllChnOutPoints2f[%d]->at(%d).y=%f\n", camera, n,
             point.x, camera, n, point.y);
  }
}

bool SearchTargets(const HostImages& images, const _QmFisheyeCameraCalibration& site,
                   TargetPoints& points, _QmCalibrationErrorInfo& report, uint8_t* picture) {
  if (!auto360::IsSearchable(site)) return false;
  PrintSearchRequest(site);
  PerCamera<cv::Mat> by_camera;
  for (int i = 0; i < kCameraCount; ++i) by_camera[i] = images[kHostPosition[i]];

  const auto found =
      auto360::qmAuto360Calibration(by_camera, camera::Rig().intrinsic, site, picture);
  for (const int i : {camera::kFront, camera::kRear, camera::kLeft, camera::kRight}) {
    ReportSearch(i, found[i], report);
  }
  for (int i = 0; i < kCameraCount; ++i) TakePoints(i, found[i], points);
  // A target with an object over it is named by both cameras that see it, whichever saw the object;
  // a camera that found no board searched none of its targets and names none.
  for (int i = 0; i < kCameraCount; ++i) {
    const int before = (i + kCameraCount - 1) % kCameraCount, after = (i + 1) % kCameraCount;
    if (found[i].covered[0] && found[before].centre_result == auto360::kFound) {
      report.nSearchResult[kHostPosition[before]][1] = auto360::kNotFound;
    }
    if (found[i].covered[1] && found[after].centre_result == auto360::kFound) {
      report.nSearchResult[kHostPosition[after]][0] = auto360::kNotFound;
    }
  }
  return std::all_of(found.begin(), found.end(), [](const auto& one) { return one.complete(); });
}

std::optional<CameraPoses> SolvePoses(const TargetPoints& image, const TargetPoints& ground,
                                      float deviation[kCameraCount]) {
  const Smc_Cal_Tag tag;  // The request describes the site; no design values are known.
  EolHandle handle;
  if (Eol_Init(&handle, tag) != 0 || Eol_Process(handle, tag, image, ground, deviation) != 0) {
    QM_PRINT("Eol_Process error\n");
    return std::nullopt;
  }
  CameraPoses poses;
  CameraLenses lenses;
  Eol_Get_Result(poses, lenses, tag);
  return poses;
}

// The corners of a target laid off its place or turned lie tens of millimetres off, and so can
// those of one partly hidden, by a foot or a bag, where the frame still shows a checker at each
// corner found (the search refuses those where it does not). Such a target is refused as if it had
// not been found, by both cameras that see it, so that the host is told which to look at, and the
// block in force stays. Where no one target explains the misses, the calibration is refused with
// every target found.
bool TargetsAgree(const TargetPoints& image, const TargetPoints& ground, const CameraPoses& poses,
                  _QmCalibrationErrorInfo& report) {
  const std::array<TargetVerdict, kTargetCount> verdicts =
      JudgeTargets(image, ground, poses, camera::Rig().intrinsic);
  const int fault = TargetAtFault(verdicts, image, ground, poses, camera::Rig().intrinsic);
  if (fault == -1) return true;
  for (int t = 0; t < kTargetCount; ++t) {
    const TargetVerdict& verdict = verdicts[t];
    QM_PRINT(
        "target %d: misses %f and %f pixels, clean %f and %f, places %f mm and %f degrees "
        "apart\n",
        t, verdict.sightings[0].miss_px, verdict.sightings[1].miss_px,
        verdict.sightings[0].clean_px, verdict.sightings[1].clean_px, verdict.apart_mm,
        verdict.apart_deg);
  }
  if (fault == kNoneNamed) {
    QM_PRINT("the targets do not agree, and no one target explains it\n");
    return false;
  }
  const int before = fault, after = (fault + 1) % kCameraCount;
  report.nSearchResult[kHostPosition[before]][1] = auto360::kNotFound;
  report.nSearchResult[kHostPosition[after]][0] = auto360::kNotFound;
  QM_PRINT("the target between the %s and %s cameras does not lie where the request puts it\n",
           camera::g_camera_name[before], camera::g_camera_name[after]);
  return false;
}

// A camera stands on the body, on a bracket or a mirror arm at most this far beyond its outline,
// in mm. A frame turned upside down (a camera mounted so, or a host that turns its frames) shows
// the floor as a camera on the far side of its targets would see it, looking back at the vehicle:
// its corners then fit a pose that lies twice the targets' gap or more off the body.
constexpr double kFarthestMountMm = 1000;

// Whether each solved camera stands above the floor on the vehicle's body. One that does not has
// its deviation made no number, so that the host is told which it is.
bool CamerasOnTheVehicle(const CameraPoses& poses, const _QmFisheyeCameraCalibration& site,
                         _QmCalibrationErrorInfo& report) {
  bool all = true;
  for (int i = 0; i < kCameraCount; ++i) {
    const double* at = poses[i].camera_to_world.translation;
    if (std::abs(at[0]) <= site.fCarWidth / 2 + kFarthestMountMm &&
        std::abs(at[1]) <= site.fCarLen / 2 + kFarthestMountMm && at[2] > 0) {
      continue;
    }
    QM_PRINT(
        "the %s camera's pose puts it at %f,%f,%f mm, off the vehicle: is its frame upright?\n",
        camera::g_camera_name[i], at[0], at[1], at[2]);
    report.fDeviation[i] = NAN;
    all = false;
  }
  return all;
}

// The vehicle in the bird view's grid.
cv::Rect CarRectangle(const t_bv_init_params& block, float requested_width_mm) {
  const auto view_mm = static_cast<float>(block.view_width_mm);
  const float pixel_dis = view_mm / camera::kGridWidth;
  const int width = camera::GridPixels(std::trunc(requested_width_mm), view_mm);
  QM_PRINT("pixel_dis=%f,car_logo_rect.width=%d\n", pixel_dis, width);
  QM_PRINT("fusion360_car_w=%d,car_width_world=%f,car_long_world=%f,pixel_dis=%f\n",
           block.car_width_mm, static_cast<double>(block.car_width_mm),
           static_cast<double>(block.car_length_mm), pixel_dis);
  const cv::Size size(width + width % 2,
                      camera::GridPixels(static_cast<float>(block.car_length_mm), view_mm));
  return {{(block.grid_width - size.width) / 2, (block.grid_height - size.height) / 2}, size};
}

bool WriteBlock(const std::string& path, const t_bv_init_params& block, const cv::Rect& car) {
  constexpr int kBlockBytes = sizeof block;
  QM_PRINT("sizeof(t_bv_init_params)=%d\n", kBlockBytes);
  QM_PRINT("result_param_ravelin.result_image_width=%d\n", block.grid_width);
  QM_PRINT("result_param_ravelin.result_image_height=%d\n", block.grid_height);
  QM_PRINT("car_logo_rect.x=%d\n", car.x);
  QM_PRINT("car_logo_rect.y=%d\n", car.y);
  QM_PRINT("car_logo_rect.width=%d\n", car.width);
  QM_PRINT("car_logo_rect.height=%d\n", car.height);

  // With the table that the bird view will build: two bands each way, eight bytes a pixel.
  const int with_table = kBlockBytes + 16 * (block.grid_width * car.y + block.grid_height * car.x);
  QM_PRINT("pCalirateConfPathName=%s,all=%d\n", path.c_str(), with_table);
  if (!zq::platform::ReplaceFile(path, &block, sizeof block)) return false;
  QM_PRINT("nSize=%d,all=%d\n", kBlockBytes, with_table);
  return true;
}

}  // namespace

int QmFusionCalibrationProcess(const std::string& block_path, const std::string& camera_text_path,
                               const HostImages& images, const _QmFisheyeCameraCalibration& site,
                               TargetPoints& points, int mode, _QmCalibrationErrorInfo& report,
                               uint8_t* picture) {
  if (mode == kAutomaticMode) MarkUnsearched(report);
  std::optional<t_bv_init_params> block = PlanBlock(site);
  if (!block) return -1;
  const TargetPoints ground = GroundPoints(site);
  PrintGroundPoints(ground);
  if (!LoadLenses(camera_text_path)) return -1;
  if (mode == kAutomaticMode && !SearchTargets(images, site, points, report, picture)) return -1;

  const std::optional<CameraPoses> poses = SolvePoses(points, ground, report.fDeviation);
  if (!poses) return -1;
  if (mode == kAutomaticMode && !CamerasOnTheVehicle(*poses, site, report)) return -1;
  if (mode == kAutomaticMode && !TargetsAgree(points, ground, *poses, report)) {
    return -1;
  }
  for (int i = 0; i < kCameraCount; ++i) {
    block->cameras[i] = MakeCameraRecord(camera::Rig().intrinsic[i], (*poses)[i]);
  }
  if (!WriteBlock(block_path, *block, CarRectangle(*block, site.fCarWidth))) return -1;
  camera::Rig().g_carLine_intrin_extrin_params = block->cameras;
  return 0;
}

}  // namespace qm::calibration
