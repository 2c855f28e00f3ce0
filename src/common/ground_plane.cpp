/*
 * Maps camera pixels to points on a flat road and back. One pair of functions works from a full
 * camera record with matrix, pitch and yaw, the other from a level pinhole passed as plain
 * numbers. qmGetIPM first writes the vanishing point into the record and then measures image
 * corners through that same record to get the ground scales. Pixels and the matrix are in
 * full-image units but ptVanishing is in working-image units, so kScale appears wherever they
 * meet.
 */
#include "src/common/ground_plane.h"

#include <cmath>

#include "src/common/forward_state.h"
#include "src/common/numeric_cast.h"

namespace qm {
namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;

// Keeps a point on the horizon, or at distance 0, finite.
constexpr double kTiny = 1e-10;

// Full-image pixels per working-image pixel.
constexpr int kScale = 2;

// Entries of the row-major camera matrix.
constexpr int kFx = 0;
constexpr int kCx = 2;
constexpr int kFy = 4;
constexpr int kCy = 5;

struct Angle {
  explicit Angle(float degrees)
      : sin(std::sin(degrees * kRadiansPerDegree)), cos(std::cos(degrees * kRadiansPerDegree)) {}
  double sin;
  double cos;
};

// Meets the pixel's viewing ray with the road. At pitch and yaw 0 the distance is height / down:
// with a height of 1300, a focal length of 1000 and a pixel 130 rows below the vanishing point,
// down is 0.13 and the distance 10000.
_QM_FLOAT_POINT ImageToGround(const _QM_SETTINGS& camera, _QM_POINT pixel) {
  const Angle pitch(camera.fPitchDeg);
  const double height = camera.fCameraHeight * Angle(camera.fYawDeg).cos;
  const double right = (pixel.x - double{kScale} * camera.ptVanishing.x) / camera.pfCameParam[kFx];
  const double down = (pixel.y - double{kScale} * camera.ptVanishing.y) / camera.pfCameParam[kFy];
  // Reaches 0 at the horizon and turns negative above it, where the quotients below are infinite
  // or lie behind the camera.
  const double descent = pitch.cos * down + pitch.sin;
  return {static_cast<float>(height * right / descent),
          static_cast<float>(height * (pitch.cos - pitch.sin * down) / descent)};
}

}  // namespace

void qmTransImage2Ground(_QM_POINT pixel, _QM_FLOAT_POINT* ground) {
  g_forward_state_mutex.AssertHeld();  // On the forward worker, within its stages.
  *ground = ImageToGround(*qmGetSettings(), pixel);
}

void qmTransGround2Image(_QM_FLOAT_POINT ground, _QM_POINT* pixel) {
  g_forward_state_mutex.AssertHeld();  // On the forward worker, within its stages.
  *pixel = GroundToImage(*qmGetSettings(), ground);
}

_QM_POINT GroundToImage(const _QM_SETTINGS& camera, _QM_FLOAT_POINT ground) {
  const float* k = camera.pfCameParam;
  const Angle pitch(camera.fPitchDeg);
  const Angle yaw(camera.fYawDeg);
  const double height = camera.fCameraHeight;
  // Turns the ground point by the yaw into the camera's own directions before the pitch is
  // applied.
  const double right = yaw.cos * ground.x - yaw.sin * ground.y;
  const double ahead = yaw.sin * ground.x + yaw.cos * ground.y;

  // The distance along the optical axis. Column and row are built as multiples of it and divided
  // by it only at the end, which is why the principal row is multiplied by it first.
  const double depth = pitch.cos * ahead + pitch.sin * height;
  // The last term has fx where a pinhole has cx. Calibration always writes a pitch of 0.
  const double column = k[kFx] * right + k[kCx] * pitch.cos * ahead + k[kFx] * pitch.sin * height;
  const double row = k[kCy] * depth + k[kFy] * (pitch.cos * height - pitch.sin * ahead);
  return {SaturateCast<int>(column / depth), SaturateCast<int>(row / depth)};
}

void qmTransWorldpt2Image(_QM_FLOAT_POINT ground, float height, float fx, float fy,
                          _QM_POINT origin, _QM_POINT* pixel) {
  const double ahead = ground.y + kTiny;
  *pixel = {SaturateCast<int>(origin.x + double{fx} * ground.x / ahead),
            SaturateCast<int>(origin.y + double{height} * fy / ahead)};
}

void qmTransImage2Worldpt(_QM_POINT pixel, float height, float fx, float fy, _QM_POINT origin,
                          _QM_FLOAT_POINT* ground) {
  const double right = static_cast<double>(pixel.x) - origin.x;
  const double down = static_cast<double>(pixel.y) - origin.y;
  // The distance has to come first, because the lateral position on the next line is scaled by it.
  ground->y = static_cast<float>(double{height} * fy / (down + kTiny));
  ground->x = static_cast<float>(right * ground->y / (fx + kTiny));
}

_QM_SETTINGS* qmGetIPM(_QM_FLOAT_POINT vanishing, _QM_SETTINGS* settings) {
  _QM_SETTINGS& s = *settings;
  s.pfCameParam[kCx] = kScale * vanishing.x;
  s.pfCameParam[kCy] = kScale * vanishing.y;
  s.fHorizonRow = kScale * vanishing.y;
  // Has to be set before the ImageToGround calls below, which read it. It keeps whole pixels only:
  // a vanishing row of 180.75 leaves 361.5 in the matrix but 180 here.
  s.ptVanishing = {SaturateCast<int>(vanishing.x), SaturateCast<int>(vanishing.y)};

  // The scales span the ground from a tenth of the image below the horizon to the bottom row.
  const int far_row = SaturateCast<int>(s.fHorizonRow + kScale * s.nImgHeight * 0.1);
  // With nImgHeight 360 and the horizon at row 360, the far row is about 432, which keeps it clear
  // of the horizon, where distances grow without bound.
  const _QM_FLOAT_POINT far_left = ImageToGround(s, {0, far_row});
  const _QM_FLOAT_POINT far_right = ImageToGround(s, {kScale * s.nImgWidth - 1, far_row});
  const _QM_FLOAT_POINT near_left = ImageToGround(s, {0, kScale * s.nImgHeight - 1});
  s.fGroundPerRow = (far_left.y - near_left.y) / static_cast<float>(s.nImgHeight);
  // Measured across the full image but divided by the working width, so it is the ground width of
  // one working-image column, and it holds at the far row.
  s.fGroundPerColumn = (far_right.x - far_left.x) / static_cast<float>(s.nImgWidth);

  const auto centre = static_cast<float>(s.ptVanishing.x);
  // The side's distance in ground units becomes columns from the vanishing point: 900 at 20 per
  // column is 45, so a centre of 320 gives column 275.
  s.nCarLeftCol = SaturateCast<int>(centre - static_cast<float>(s.m_nCarLeft) / s.fGroundPerColumn);
  s.nCarRightCol =
      SaturateCast<int>(centre + static_cast<float>(s.m_nCarRight) / s.fGroundPerColumn);
  return qmGenDistance(settings);
}

}  // namespace qm
