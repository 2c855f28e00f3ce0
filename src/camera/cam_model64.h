// A self-contained fisheye camera in double precision: a tabulated lens, an affine sensor, a pose
// on the vehicle, and an optional rotation that turns the camera into a virtual one.
//
// Rays have z along the optical axis. Angles are radians. Outputs come first. The `_2` forms take
// separate scalars. Re-entrant; every model needs a lens table before it maps anything.
#pragma once

#include <cstdint>

#include "src/numeric/rigid_transform.h"

namespace qm::camera {

using float32_t = float;
using float64_t = double;

/// A lens table holds the image radius at 0 to 100 degrees of incidence, in tenths of a degree.
inline constexpr int kLensTableSize = 1001;

struct Cam_Model_Intrinsic64 {
  int32_t width;
  int32_t height;
  float64_t cx, cy;
  float64_t fx, fy;      ///< pixels per unit of the table's radius
  float64_t c, d, e;     ///< the sensor's affine distortion [[1, e], [d, c]]
  const float32_t* lut;  ///< not owned
};

struct Cam_Model64 {
  Cam_Model_Intrinsic64 intrinsic;
  float64_t angles[3];  ///< camera to vehicle
  float64_t position[3];
  float64_t view[9];
  float64_t view_inv[9];
  float64_t cam_to_world[12];  ///< [R | t], row-major
  float64_t world_to_cam[12];
  uint8_t view_active;
};

// ---- Set-up ----

/// With `fov_mode`, `s1` and `s2` are the half fields of view; without, they are fx and fy.
void Cam_InitIntrinsic64(Cam_Model64* model, int width, int height, const float32_t* lut, double cx,
                         double cy, double c, double d, double e, double s1, double s2,
                         uint8_t fov_mode);
/// A null triple means zeros.
void Cam_InitExtrinsic64(Cam_Model64* model, const double* angles, const double* position);
void Cam_Init64(Cam_Model64* model, int width, int height, const float32_t* lut, double cx,
                double cy, double c, double d, double e, double s1, double s2, uint8_t fov_mode,
                const double angles[3], const double position[3]);
/// Derives both transforms from the angles and the position, and drops the view rotation.
void Cam_ForceAlign64(Cam_Model64* model);
/// Turns the view further. 1, or 0 when the view has become singular.
int Cam_UpdateViewRotation64(Cam_Model64* model, const double angles[3]);

// ---- The lens table ----

[[nodiscard]] double _RfromA64(double angle, const float32_t* lut);
[[nodiscard]] double _AfromR64(double radius, const float32_t* lut);

// ---- Rays and image points ----

/// These return the sine of the angle of incidence.
double Cam_MapCamRay2ImagePoint64(double pt[2], const double ray[3],
                                  const Cam_Model_Intrinsic64* cam);
double Cam_MapCamRay2ImagePoint64_2(double* u, double* v, const Cam_Model_Intrinsic64* cam,
                                    double x, double y, double z);
float Cam_MapCamRay2ImagePoint64_db(double pt[2], const double ray[3],
                                    const Cam_Model_Intrinsic64* cam);

void Cam_MapImagePoint2CamRay64(double ray[3], const double pt[2],
                                const Cam_Model_Intrinsic64* cam);
void Cam_MapImagePoint2CamRay64_2(double* x, double* y, double* z, double u, double v,
                                  const Cam_Model_Intrinsic64* cam);
inline constexpr auto Cam_MapImagePoint2CamRay64_db = Cam_MapImagePoint2CamRay64;

void _CamRay2ViewRay64(double ray[3], const Cam_Model64* model);
void _ViewRay2CamRay64(double ray[3], const Cam_Model64* model);

// ---- Between two models of one camera ----

void Cam_MapImagePoints64(double out[][2], const double in[][2], int count, const Cam_Model64* from,
                          const Cam_Model64* to);
void Cam_MapImagePoints64_2(double* out_u, double* out_v, const double* in_u, const double* in_v,
                            int count, const Cam_Model64* from, const Cam_Model64* to);

// ---- To and from the vehicle frame ----

void Cam_ProjectGlobal3D2ImagePoint64(double pt[2], const double point[3],
                                      const Cam_Model64* model);
void Cam_ProjectGlobal3D2ImagePoint64_2(double* u, double* v, double x, double y, double z,
                                        const Cam_Model64* model);
void Cam_ProjectImagePoint2GlobalRay64(double ray[3], const double pt[2], const Cam_Model64* model);
void Cam_ProjectImagePoint2GlobalRay64_2(double* x, double* y, double* z, double u, double v,
                                         const Cam_Model64* model);
/// A level ray gives a point that is not finite.
void Cam_ProjectImagePoint2GroundPoint64(double ground[2], const double pt[2],
                                         const Cam_Model64* model);
void Cam_ProjectImagePoint2GroundPoint64_2(double* x, double* y, double u, double v,
                                           const Cam_Model64* model);

// ---- 3 x 3 matrices ----

/// Rz * Ry * Rx, in single precision.
void _Cvt_Angles_To_Rotation64(double rotation[9], const double angles[3]);
inline constexpr auto _Mat_Mul_3by364 = Mat_Mul_3by3<double>;
inline constexpr auto _Mat_Mul_Vec_3by364 = Mat_Mul_Vec_3by3<double>;
inline constexpr auto _Transpose_Mat_3by3_InPlace64 = Transpose_Mat_3by3_InPlace<double>;
inline constexpr auto _Inv_Mat_3by364 = Inv_Mat_3by3<double>;
inline constexpr auto _Inverse_RT_InPlace64 = Inverse_RT_InPlace<double>;

}  // namespace qm::camera
