/*
 * Solves starting poses from the pairs of pixels and ground points in the workspace, and can
 * rewrite those pairs from poses already found. SolveByHomography does the work for both solvers:
 * it casts the pixels to rays, fits a homography from the ground to them, reads angles and
 * translation out of it and inverts the result. One solver uses all points with the lens chosen in
 * the rig, the other reads the pairs from files and goes through subsets of six.
 * write_second_optimize needs solved poses, since it casts the side cameras' pixels onto the
 * ground with them.
 */
#include "src/calibration/end_of_line/homography_pose.h"

#include <cmath>
#include <numeric>
#include <optional>
#include <string>

#include "platform/files.h"
#include "src/calibration/end_of_line/combinations.h"
#include "src/calibration/end_of_line/homography.h"
#include "src/calibration/end_of_line/workspace.h"
#include "src/camera/number_reader.h"
#include "src/camera/rig.h"
#include "src/common/print.h"
#include "src/numeric/rigid_transform.h"

namespace qm::calibration {
namespace {

constexpr int kSubsetSize = 6;
// Twelve points give 924 subsets of six and pass, while thirteen give 1716 and are refused.
constexpr int kMaxSubsets = 1000;
constexpr double kInlierDistancePx = 4;

int PointCount() { return camera::Rig().qm_config.point_count; }

// Points are numbered from 1.
std::vector<int> AllPointNumbers() {
  std::vector<int> numbers(PointCount());
  std::iota(numbers.begin(), numbers.end(), 1);
  return numbers;
}

// The homography describes the ground as the camera sees it, but ToCameraModel is given the
// camera's pose in the world, hence the inversion at the end. The point numbers start at 1 and
// must not exceed the pairs stored for the camera. Empty when the fit fails, as it does for fewer
// than three pairs.
std::optional<PoseVector> SolveByHomography(int camera, int lens_model,
                                            const std::vector<int>& point_numbers) {
  std::vector<cv::Vec3d> ground, camera_points;
  for (const int number : point_numbers) {
    const cv::Point2f pixel = EolWorkspace().image_corner[camera][number - 1];
    ground.push_back(EolWorkspace().world_points[camera][number - 1]);
    camera_points.push_back(CastRay(lens_model, camera, pixel));
  }
  double h[9], angles[6];
  const auto count = static_cast<int>(ground.size());
  if (EOL_calculate_homography(h, ground.data(), camera_points.data(), count) != 0) {
    return std::nullopt;
  }
  // This writes two sets of three angles, so the array needs room for six. Both sets give the same
  // first two columns, and the first, with y between -90 and 90 degrees, is the one used.
  homography_to_angle(h, angles);
  // The third column of h is the translation. It has the unit of the ground points, millimetres,
  // because the first two columns were scaled to unit length.
  PoseVector pose(angles[0], angles[1], angles[2], h[2], h[5], h[8]);
  Inverse_Angles_InPlace_DB(pose.val, pose.val + 3);
  return pose;
}

// Points that a file does not give stay as they are.
void ReadPointFiles(int camera) {
  const std::string prefix = std::string(catalogue_path) + camera::g_camera_name[camera];
  const auto image_text = zq::platform::ReadTextFile(prefix + "_image_coordinate.txt");
  if (!image_text) return QM_PRINT("Extrinsic param file cannot be opened\n");
  const auto ground_text = zq::platform::ReadTextFile(prefix + (PointCount() == kMaxPointsPerCamera
                                                                    ? "_world_coordinate.txt"
                                                                    : "_world_coordinate_few.txt"));
  if (!ground_text) return QM_PRINT("Extrinsic param filecannot be opened\n");

  camera::NumberReader image(*image_text), ground(*ground_text);
  for (int i = 0; i < PointCount(); ++i) {
    cv::Point2f pixel, metres;
    // Both halves are read before either is stored, so a file that ends early cannot leave a new
    // pixel beside an old ground point.
    if (!image.Read(pixel.x, pixel.y) || !ground.Read(metres.x, metres.y)) return;
    EolWorkspace().image_corner[camera][i] = pixel;
    // Metres become millimetres, so 1.5 is stored as 1500. The third value is the homogeneous 1
    // that the homography needs, not a height.
    EolWorkspace().world_points[camera][i] = {metres.x * 1000, metres.y * 1000, 1};
  }
}

cv::Vec3d SeenOnGround(const CameraPoses& ext, int camera, int corner) {
  const cv::Point2f pixel = EolWorkspace().image_corner[camera][corner];
  const double point[2] = {pixel.x, pixel.y};
  double ground[3];
  camera::get_img_to_world(point, ground, camera, ext);
  return {ground[0], ground[1], 1};
}

// The twelve points of the front or rear camera, by slot. The side cameras see only eight of
// them, so the inner slots repeat their neighbours.
constexpr struct {
  bool from_right;  // which neighbour sees the point, looking out from the vehicle
  int corner;       // that camera's slot
  int own_corner;   // the slot that holds this camera's pixel of it
} kSharedPoints[] = {{false, 5, 0},  {false, 11, 1}, {false, 11, 1}, {true, 6, 4},
                     {true, 6, 4},   {true, 0, 5},   {false, 4, 6},  {false, 10, 7},
                     {false, 10, 7}, {true, 7, 10},  {true, 7, 10},  {true, 1, 11}};

// Reads only the side cameras' pixels and writes only to the given camera, so the front and rear
// calls do not affect each other.
void AdoptNeighboursPoints(const CameraPoses& ext, int camera, int left, int right) {
  Workspace& workspace = EolWorkspace();
  int slot = 0;
  for (const auto& [from_right, corner, own_corner] : kSharedPoints) {
    workspace.world_points[camera][slot] = SeenOnGround(ext, from_right ? right : left, corner);
    // Copying within one array works here because the slots used as a source, 0, 1, 4, 5, 6, 7, 10
    // and 11, are copied onto themselves. Only 2, 3, 8 and 9 change. A new table row has to keep
    // this property.
    workspace.image_corner[camera][slot++] = workspace.image_corner[camera][own_corner];
  }
}

}  // namespace

int Eol_calculate_init_rt_second_optimize(CameraPoses& ext) {
  QM_PRINT("initial poses by homography\n");
  LoadLensTables();
  const int lens = camera::Rig().if_use_factory == 1 ? camera::kTableLens : camera::kOmniLens;
  for (int camera = 0; camera < kCameraCount; ++camera) {
    const std::optional<PoseVector> pose = SolveByHomography(camera, lens, AllPointNumbers());
    // The cameras before the failing one already have their new poses in ext at this point.
    if (!pose) return -1;
    PrintPose("&&init_rt[%d] %f %f %f %f %f %f\n", camera, *pose);
    ext[camera] = ToCameraModel(*pose);
  }
  return 0;
}

int Eol_calculate_init_rt_runsaic(CameraPoses& ext) {
  const int subset_count = sumzuhe(PointCount(), kSubsetSize);
  QM_PRINT("%d subsets\n", subset_count);
  // The count is checked before zuhe builds the selections, which bounds the memory and the
  // printing.
  if (subset_count == 0 || subset_count > kMaxSubsets) return -1;
  const Selections my_runsaic = zuhe(AllPointNumbers(), kSubsetSize);
  for (const std::vector<int>& subset : my_runsaic) PrintSelection(subset);

  for (int camera = 0; camera < kCameraCount; ++camera) {
    ReadPointFiles(camera);
    for (const std::vector<int>& subset : my_runsaic) {
      for (const int number : subset) QM_PRINT(" ###%d \n", number);
      const std::optional<PoseVector> pose = SolveByHomography(camera, camera::kOmniLens, subset);
      if (!pose) return -1;
      PrintPose("init_rt[%d] %f %f %f %f %f %f\n", camera, *pose);
      ext[camera] = ToCameraModel(*pose);
    }
  }
  return 0;
}

// A point is an inlier when its miss is strictly below the limit: 3 px across and 2 px down make
// 3.61 and count, 4 px across alone does not. The count restarts at zero with each call.
float paramer_error(Runsac_Para& para, int camera) {
  para.inliers = 0;
  for (int i = 0; i < PointCount(); ++i) {
    const cv::Point2f pixel = EolWorkspace().image_corner[camera][i];
    double in_camera[3], projected[2];
    Transform(para.model.world_to_camera, OnGround(EolWorkspace().world_points[camera][i]).val,
              in_camera);
    camera::vessaro_cam_to_point(in_camera, camera::Rig().vessaro_intrinsic[camera], projected);
    const double distance = std::hypot(projected[0] - pixel.x, projected[1] - pixel.y);
    if (distance < kInlierDistancePx) ++para.inliers;
    para.error = static_cast<float>(distance);
  }
  return para.error;
}

void write_second_optimize(const CameraPoses& ext) {
  for (const int side : {camera::kLeft, camera::kRight}) {
    for (int i = 0; i < PointCount(); ++i) {
      EolWorkspace().world_points[side][i] = SeenOnGround(ext, side, i);
    }
  }
  AdoptNeighboursPoints(ext, camera::kFront, camera::kLeft, camera::kRight);
  // Seen from the vehicle looking backwards, the right camera is the left neighbour, so the sides
  // swap against the front.
  AdoptNeighboursPoints(ext, camera::kRear, camera::kRight, camera::kLeft);
}

}  // namespace qm::calibration
