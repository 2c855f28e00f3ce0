#include "src/camera/cam_model64.h"

#include <algorithm>
#include <cmath>

#include "src/camera/pose.h"

namespace qm::camera {
namespace {

constexpr int kLastEntry = kLensTableSize - 1;
constexpr double kTableStep = 0.0017453292519943296;
constexpr double kTableEnd = 1.7453292519943295;
constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

void Join(double transform[12], const double rotation[9], const double translation[3]) {
  for (int row = 0; row < 3; ++row) {
    std::copy_n(rotation + 3 * row, 3, transform + 4 * row);
    transform[4 * row + 3] = translation[row];
  }
}

// `w` is 1 for a point and 0 for a direction.
void Apply(double out[3], const double transform[12], const double in[3], double w) {
  for (int row = 0; row < 3; ++row) {
    const double* m = transform + 4 * row;
    out[row] = m[0] * in[0] + m[1] * in[1] + m[2] * in[2] + m[3] * w;
  }
}

void Turn(double ray[3], const double rotation[9]) {
  const double before[3] = {ray[0], ray[1], ray[2]};
  _Mat_Mul_Vec_3by364(ray, rotation, before);
}

template <typename Real>
Real ProjectRay(double pt[2], const double ray[3], const Cam_Model_Intrinsic64& cam) {
  const double length = std::hypot(ray[0], ray[1], ray[2]);
  const double divisor = length == 0 ? 1 : length;
  const double x = ray[0] / divisor, y = ray[1] / divisor, z = ray[2] / divisor;
  const double radius = _RfromA64(std::acos(std::clamp(z, -1.0, 1.0)), cam.lut);
  const Real sine = std::sqrt(static_cast<Real>(x * x + y * y));
  const double scale = sine == 0 ? radius : radius / sine;
  const double p = x * scale * cam.fx, q = y * scale * cam.fy;
  pt[0] = p + cam.e * q + cam.cx;
  pt[1] = cam.c * q + cam.d * p + cam.cy;
  return sine;
}

void ViewRayOf(double ray[3], const double pt[2], const Cam_Model64* model) {
  Cam_MapImagePoint2CamRay64(ray, pt, &model->intrinsic);
  _CamRay2ViewRay64(ray, model);
}

void ImagePointOf(double pt[2], double view_ray[3], const Cam_Model64* model) {
  _ViewRay2CamRay64(view_ray, model);
  Cam_MapCamRay2ImagePoint64(pt, view_ray, &model->intrinsic);
}

template <typename... Scalars>
void Scatter(const double* values, Scalars*... out) {
  ((*out = *values++), ...);
}

}  // namespace

void Cam_InitIntrinsic64(Cam_Model64* model, int width, int height, const float32_t* lut, double cx,
                         double cy, double c, double d, double e, double s1, double s2,
                         uint8_t fov_mode) {
  if (model == nullptr) return;
  const double fx = fov_mode != 0 ? cx / _RfromA64(s1, lut) : s1;
  const double fy = fov_mode != 0 ? cy / _RfromA64(s2, lut) : s2;
  model->intrinsic = {width, height, cx, cy, fx, fy, c, d, e, lut};
}

void Cam_InitExtrinsic64(Cam_Model64* model, const double* angles, const double* position) {
  for (int i = 0; i < 3; ++i) {
    model->angles[i] = angles != nullptr ? angles[i] : 0;
    model->position[i] = position != nullptr ? position[i] : 0;
  }
  Cam_ForceAlign64(model);
}

void Cam_Init64(Cam_Model64* model, int width, int height, const float32_t* lut, double cx,
                double cy, double c, double d, double e, double s1, double s2, uint8_t fov_mode,
                const double angles[3], const double position[3]) {
  Cam_InitIntrinsic64(model, width, height, lut, cx, cy, c, d, e, s1, s2, fov_mode);
  Cam_InitExtrinsic64(model, angles, position);
}

void Cam_ForceAlign64(Cam_Model64* model) {
  double rotation[9], translation[3];
  _Cvt_Angles_To_Rotation64(rotation, model->angles);
  std::copy_n(model->position, 3, translation);
  Join(model->cam_to_world, rotation, translation);
  _Inverse_RT_InPlace64(rotation, translation);
  Join(model->world_to_cam, rotation, translation);

  std::copy_n(kIdentity, 9, model->view);
  std::copy_n(kIdentity, 9, model->view_inv);
  model->view_active = 0;
}

int Cam_UpdateViewRotation64(Cam_Model64* model, const double angles[3]) {
  double turn[9], before[9];
  _Cvt_Angles_To_Rotation64(turn, angles);
  std::copy_n(model->view, 9, before);
  _Mat_Mul_3by364(model->view, turn, before);
  model->view_active = 1;
  return _Inv_Mat_3by364(model->view_inv, model->view);
}

double _RfromA64(double angle, const float32_t* lut) {
  if (angle < 0) return 0;
  if (!(angle < kTableEnd)) return lut[kLastEntry];
  // The line of the next cell, extended backwards: lens tables are smooth enough for that.
  const int k = static_cast<int>(angle / kTableStep + 1);
  if (k >= kLastEntry) return lut[kLastEntry];
  return static_cast<float>(
      ((angle - k * kTableStep) * lut[k + 1] + ((k + 1) * kTableStep - angle) * lut[k]) /
      kTableStep);
}

double _AfromR64(double radius, const float32_t* lut) {
  if (radius < 0) return 0;
  if (radius >= lut[kLastEntry]) return kTableEnd;
  const float32_t* above = std::upper_bound(lut + 1, lut + kLastEntry, radius);
  const double from = above[-1], to = above[0];
  return (static_cast<double>(above - 1 - lut) + (radius - from) / (to - from)) * kTableStep;
}

double Cam_MapCamRay2ImagePoint64(double pt[2], const double ray[3],
                                  const Cam_Model_Intrinsic64* cam) {
  return ProjectRay<double>(pt, ray, *cam);
}

double Cam_MapCamRay2ImagePoint64_2(double* u, double* v, const Cam_Model_Intrinsic64* cam,
                                    double x, double y, double z) {
  const double ray[3] = {x, y, z};
  double pt[2];
  const double sine = Cam_MapCamRay2ImagePoint64(pt, ray, cam);
  Scatter(pt, u, v);
  return sine;
}

float Cam_MapCamRay2ImagePoint64_db(double pt[2], const double ray[3],
                                    const Cam_Model_Intrinsic64* cam) {
  return ProjectRay<float>(pt, ray, *cam);
}

void Cam_MapImagePoint2CamRay64(double ray[3], const double pt[2],
                                const Cam_Model_Intrinsic64* cam) {
  const double du = pt[0] - cam->cx, dv = pt[1] - cam->cy;
  const double determinant = cam->c - cam->d * cam->e;
  const double x = (cam->c * du - cam->e * dv) / determinant / cam->fx;
  const double y = (dv - cam->d * du) / determinant / cam->fy;
  const double incidence = _AfromR64(std::hypot(x, y), cam->lut);
  const double azimuth = std::atan2(y, x);
  ray[0] = std::sin(incidence) * std::cos(azimuth);
  ray[1] = std::sin(incidence) * std::sin(azimuth);
  ray[2] = std::cos(incidence);
}

void Cam_MapImagePoint2CamRay64_2(double* x, double* y, double* z, double u, double v,
                                  const Cam_Model_Intrinsic64* cam) {
  const double pt[2] = {u, v};
  double ray[3];
  Cam_MapImagePoint2CamRay64(ray, pt, cam);
  Scatter(ray, x, y, z);
}

void _CamRay2ViewRay64(double ray[3], const Cam_Model64* model) {
  if (model->view_active != 0) Turn(ray, model->view_inv);
}

void _ViewRay2CamRay64(double ray[3], const Cam_Model64* model) {
  if (model->view_active != 0) Turn(ray, model->view);
}

void Cam_MapImagePoints64(double out[][2], const double in[][2], int count, const Cam_Model64* from,
                          const Cam_Model64* to) {
  for (int i = 0; i < count; ++i) {
    double ray[3];
    ViewRayOf(ray, in[i], from);
    ImagePointOf(out[i], ray, to);
  }
}

void Cam_MapImagePoints64_2(double* out_u, double* out_v, const double* in_u, const double* in_v,
                            int count, const Cam_Model64* from, const Cam_Model64* to) {
  for (int i = 0; i < count; ++i) {
    double pt[1][2] = {{in_u[i], in_v[i]}};
    Cam_MapImagePoints64(pt, pt, 1, from, to);
    Scatter(pt[0], out_u + i, out_v + i);
  }
}

void Cam_ProjectGlobal3D2ImagePoint64(double pt[2], const double point[3],
                                      const Cam_Model64* model) {
  double ray[3];
  Apply(ray, model->world_to_cam, point, 1);
  ImagePointOf(pt, ray, model);
}

void Cam_ProjectGlobal3D2ImagePoint64_2(double* u, double* v, double x, double y, double z,
                                        const Cam_Model64* model) {
  const double point[3] = {x, y, z};
  double pt[2];
  Cam_ProjectGlobal3D2ImagePoint64(pt, point, model);
  Scatter(pt, u, v);
}

void Cam_ProjectImagePoint2GlobalRay64(double ray[3], const double pt[2],
                                       const Cam_Model64* model) {
  double view_ray[3];
  ViewRayOf(view_ray, pt, model);
  Apply(ray, model->cam_to_world, view_ray, 0);
}

void Cam_ProjectImagePoint2GlobalRay64_2(double* x, double* y, double* z, double u, double v,
                                         const Cam_Model64* model) {
  const double pt[2] = {u, v};
  double ray[3];
  Cam_ProjectImagePoint2GlobalRay64(ray, pt, model);
  Scatter(ray, x, y, z);
}

void Cam_ProjectImagePoint2GroundPoint64(double ground[2], const double pt[2],
                                         const Cam_Model64* model) {
  double ray[3];
  Cam_ProjectImagePoint2GlobalRay64(ray, pt, model);
  const double reach = -model->position[2] / ray[2];
  for (int i = 0; i < 2; ++i) ground[i] = model->position[i] + reach * ray[i];
}

void Cam_ProjectImagePoint2GroundPoint64_2(double* x, double* y, double u, double v,
                                           const Cam_Model64* model) {
  const double pt[2] = {u, v};
  double ground[2];
  Cam_ProjectImagePoint2GroundPoint64(ground, pt, model);
  Scatter(ground, x, y);
}

void _Cvt_Angles_To_Rotation64(double rotation[9], const double angles[3]) {
  Cvt_Angles_To_Rotation_RPN(rotation, angles);
}

}  // namespace qm::camera
