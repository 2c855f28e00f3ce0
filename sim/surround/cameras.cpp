/*
 * Models the four fisheye cameras around a vehicle and writes their calibration as text tables or
 * as a binary block. Ground positions are in millimetres, x to the right, y forward and z up, and
 * a camera's rotation turns them into its own axes: right, down and along the lens. MountCameras
 * gives the ideal set and Misaligned a disturbed one. Both output formats are derived from the
 * same Camera values that Project uses, so a file describes exactly the cameras that it was given.
 */
#include "sim/surround/cameras.h"

#include <cmath>
#include <iomanip>
#include <opencv2/calib3d.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/files.h"

namespace sim::surround {
namespace {

constexpr double kRadiansPerDegree = CV_PI / 180;
constexpr int32_t kGridWidth = 640;
constexpr int32_t kGridHeight = 720;

Camera Mount(const Vehicle& vehicle, const cv::Vec3d& outward) {
  const double pitch = vehicle.camera_pitch_deg * kRadiansPerDegree;
  const cv::Vec3d up(0, 0, 1);
  // Tilts the view below the horizon by the pitch. The cross products then complete the axes: for
  // the front camera, (0, 1, 0) x (0, 0, 1) gives right as (1, 0, 0).
  const cv::Vec3d axis = std::cos(pitch) * outward - std::sin(pitch) * up;
  const cv::Vec3d right = outward.cross(up);
  const cv::Vec3d down = axis.cross(right);
  Camera camera;
  // The rows are the camera's axes in ground coordinates. They are perpendicular and of length 1,
  // so the transpose is the inverse, which CalibrationBlock relies on.
  camera.rotation = {right[0], right[1], right[2], down[0], down[1],
                     down[2],  axis[0],  axis[1],  axis[2]};
  camera.position = {outward[0] * vehicle.width / 2, outward[1] * vehicle.length / 2,
                     vehicle.camera_height};
  return camera;
}

std::vector<double> HomographyRow(const Camera& camera) {
  cv::Matx33d columns = camera.rotation;
  // On the ground z is 0, so the rotation's third column has no effect and the translation can
  // take its place. The result maps (x, y, 1) to undistorted pixels, up to a scale.
  for (int row = 0; row < 3; ++row) columns(row, 2) = camera.translation()[row];
  const cv::Matx33d homography = camera.matrix * columns;
  return {homography.val, homography.val + 9};
}

// The angles p, q, r stand for the rotation Ry(q - pi) * Rx(p) * Rz(r).
std::vector<double> PoseRow(const Camera& camera) {
  const cv::Matx33d& r = camera.rotation;
  // Metres in this table only; the homography and the binary block keep millimetres.
  const cv::Vec3d metres = camera.position / 1000;
  return {metres[0],
          metres[1],
          metres[2],
          std::asin(-r(1, 2)),
          std::atan2(r(0, 2), r(2, 2)) + CV_PI,
          std::atan2(r(1, 0), r(1, 1))};
}

std::vector<double> LensRow(const Camera& camera) {
  const cv::Matx33d& m = camera.matrix;
  const cv::Vec4d& k = camera.k;
  return {k[0], k[1], k[2], k[3], m(0, 2), m(1, 2), m(0, 0), m(1, 1)};
}

template <typename T>
void Append(std::vector<uint8_t>& bytes, const T& value) {
  // Copies the value's bytes in the machine's own order. An array passes by reference with its
  // full size, so a 3 x 3 `val` appends 72 bytes; a pointer would append only the address.
  const auto* first = reinterpret_cast<const uint8_t*>(&value);
  for (size_t i = 0; i < sizeof value; ++i) bytes.push_back(first[i]);
}

void AppendPose(std::vector<uint8_t>& bytes, const cv::Matx33d& r, const cv::Vec3d& translation) {
  // Radians about x, y and z for the rotation Rz * Ry * Rx, a different convention from that of
  // PoseRow.
  const double angles[3] = {std::atan2(r(2, 1), r(2, 2)), std::asin(-r(2, 0)),
                            std::atan2(r(1, 0), r(0, 0))};
  Append(bytes, angles);
  Append(bytes, translation.val);
  Append(bytes, r.val);
}

void Write(const std::string& path, const void* data, size_t size) {
  if (!zq::platform::ReplaceFile(path, data, size))
    throw std::runtime_error("cannot write " + path);
}

}  // namespace

cv::Point2d Camera::Project(cv::Point2d ground) const {
  // The point is already in the camera's axes here, so projectPoints gets a zero rotation and
  // translation.
  const std::vector<cv::Vec3d> point = {rotation * (cv::Vec3d(ground.x, ground.y, 0) - position)};
  std::vector<cv::Point2d> pixel;
  cv::fisheye::projectPoints(point, pixel, cv::Vec3d(), cv::Vec3d(), matrix, k);
  return pixel[0];
}

// The turn is a rotation vector, its length being the angle, and acts about the camera's own axes
// because it multiplies from the left. The shift is in ground coordinates.
Camera Camera::Moved(const cv::Vec3d& turn_deg, const cv::Vec3d& shift) const {
  cv::Matx33d turn;
  cv::Rodrigues(turn_deg * kRadiansPerDegree, turn);
  return {matrix, k, turn * rotation, position + shift};
}

Cameras MountCameras(const Vehicle& vehicle) {
  // Left, front, right, rear: the order in which `Side` indexes the set.
  return {Mount(vehicle, {-1, 0, 0}), Mount(vehicle, {0, 1, 0}), Mount(vehicle, {1, 0, 0}),
          Mount(vehicle, {0, -1, 0})};
}

Cameras Misaligned(Cameras cameras) {
  cameras[kLeft] = cameras[kLeft].Moved({1.2, -1.0, 1.2}, {30, -25, 30});
  cameras[kFront] = cameras[kFront].Moved({-1.5, 0.8, -1.0}, {-20, 40, -20});
  cameras[kRight] = cameras[kRight].Moved({0.5, 1.6, -1.0}, {-35, -30, 15});
  cameras[kRear] = cameras[kRear].Moved({-0.9, -1.1, 1.4}, {25, 15, -40});
  return cameras;
}

std::string CameraText(const Cameras& cameras) {
  constexpr struct {
    int lines_before;
    const char* heading;
    std::vector<double> (*values)(const Camera&);
  } kTables[] = {{10, "homography", HomographyRow},
                 {15, "x y z p q r", PoseRow},
                 {3, "k1 k2 k3 k4 cx cy fx fy", LensRow}};
  constexpr std::pair<const char*, Side> kRows[] = {
      {"Front", kFront}, {"Left", kLeft}, {"Right", kRight}, {"Rear", kRear}};

  std::ostringstream text;
  text << std::setprecision(12);
  for (const auto& table : kTables) {
    for (int line = 1; line < table.lines_before; ++line) text << "#\n";
    text << "# " << table.heading << '\n';
    for (const auto& [label, side] : kRows) {
      text << label << '\t';
      for (const double value : table.values(cameras[side])) text << value << ' ';
      text << '\n';
    }
  }
  return text.str();
}

// Ten 32-bit integers, then 43 doubles per camera: 40 + 4 * 344 = 1416 bytes. Values are appended
// one by one, so there is no padding, and their order is the format.
std::vector<uint8_t> CalibrationBlock(const Vehicle& vehicle, const Cameras& cameras) {
  constexpr int32_t kVersion = 2;
  const int32_t seam = vehicle.seam_angle_deg;
  std::vector<uint8_t> bytes;
  for (const int32_t value : {kVersion, kGridWidth, kGridHeight, seam, seam, seam, seam,
                              vehicle.view_width, vehicle.width, vehicle.length}) {
    Append(bytes, value);
  }
  for (const Camera& camera : cameras) {
    Append(bytes, camera.matrix.val);
    Append(bytes, camera.k.val);
    AppendPose(bytes, camera.rotation, camera.translation());
    // The inverse of the pose before it: from the camera's axes back to the ground.
    AppendPose(bytes, camera.rotation.t(), camera.position);
  }
  return bytes;
}

void WriteCameraTextFile(const std::string& path, const Cameras& cameras) {
  const std::string text = CameraText(cameras);
  Write(path, text.data(), text.size());
}

void WriteCalibrationBlock(const std::string& path, const Vehicle& vehicle,
                           const Cameras& cameras) {
  const std::vector<uint8_t> bytes = CalibrationBlock(vehicle, cameras);
  Write(path, bytes.data(), bytes.size());
}

// One scale, set by the width, serves both directions, and y is flipped because image rows grow
// downwards. With 8000 mm across a 400 x 600 view, ground (1000, 2000) lands at (250, 200).
cv::Point2d BirdViewPixel(const Vehicle& vehicle, cv::Point2d ground, cv::Size view) {
  const double pixels_per_mm = static_cast<double>(view.width) / vehicle.view_width;
  return {view.width / 2.0 + ground.x * pixels_per_mm,
          view.height / 2.0 - ground.y * pixels_per_mm};
}

}  // namespace sim::surround
