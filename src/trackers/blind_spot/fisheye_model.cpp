#include "src/trackers/blind_spot/fisheye_model.h"

#include <cmath>
#include <iterator>

#include "src/numeric/rigid_transform.h"

namespace qm::trackers {
namespace {

constexpr float kMmPerMetre = 1000.0f;

_QM_FLOAT_POINT3D Rotate(const float* rotation, _QM_FLOAT_POINT3D point) {
  const float in[3] = {point.x, point.y, point.z};
  float out[3];
  Mat_Mul_Vec_3by3(out, rotation, in);
  return {out[0], out[1], out[2]};
}

}  // namespace

_QM_FLOAT_POINT3D vessaro_camToWorld(_QM_FLOAT_POINT point, const _OcamParams& lens) {
  const double determinant = lens.c - lens.d * lens.e;
  const double u = point.x - lens.xc, v = point.y - lens.yc;
  const auto x = static_cast<float>((u - lens.d * v) / determinant);
  const auto y = static_cast<float>((lens.c * v - lens.e * u) / determinant);
  const float radius = std::sqrt(x * x + y * y);
  float z = 0.0f;
  for (auto term = std::rbegin(lens.pol); term != std::rend(lens.pol); ++term) {
    z = z * radius + *term;
  }
  const float length = std::sqrt(x * x + y * y + z * z);
  return {x / length, y / length, z / length};
}

_QM_FLOAT_POINT cam_to_pic(_QM_FLOAT_POINT3D point, const _OcamParams& lens) {
  constexpr double kOnAxis = 1e-10;
  const double off_axis = std::hypot(double{point.x}, double{point.y});
  double x = 0.0, y = 0.0;
  if (off_axis > kOnAxis) {
    const double elevation = std::atan(point.z / off_axis);
    double radius = 0.0;
    for (const float term : lens.invpol) {
      if (term == 0.0f) break;
      radius = radius * elevation + term;
    }
    x = point.x * radius / off_axis;
    y = point.y * radius / off_axis;
  }
  return {static_cast<float>(x * lens.c + y * lens.d + lens.xc),
          static_cast<float>(x * lens.e + y + lens.yc)};
}

void FisheyeModel::QmInitialCam(const _QmCamExtIntrinPara& camera) {
  camera_ = camera;
  Inverse_RT(camera_.Rinv, camera_.Tinv, camera_.R, camera_.T);
  bCamReady = true;
}

_QM_FLOAT_POINT FisheyeModel::DaxGetWorldPointForTJP(_QM_POINT pixel) const {
  if (!bCamReady) return {0.0f, 0.0f};
  const _QM_FLOAT_POINT row_column = {static_cast<float>(pixel.y), static_cast<float>(pixel.x)};
  const _QM_FLOAT_POINT3D ray = Rotate(camera_.R, vessaro_camToWorld(row_column, camera_.stOcam));
  if (!(ray.z < 0.0f)) return {0.0f, 0.0f};
  const float range = -camera_.T[2] / ray.z;
  return {(camera_.T[0] + range * ray.x) * kMmPerMetre,
          (camera_.T[1] + range * ray.y) * kMmPerMetre};
}

_QM_FLOAT_POINT FisheyeModel::world_to_image_3D(_QM_FLOAT_POINT3D world_mm) const {
  if (!bCamReady) return {0.0f, 0.0f};
  const auto [x, y, z] = Rotate(
      camera_.Rinv, {world_mm.x / kMmPerMetre, world_mm.y / kMmPerMetre, world_mm.z / kMmPerMetre});
  return cam_to_pic({x + camera_.Tinv[0], y + camera_.Tinv[1], z + camera_.Tinv[2]},
                    camera_.stOcam);
}

}  // namespace qm::trackers
