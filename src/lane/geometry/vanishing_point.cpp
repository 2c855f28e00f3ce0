/*
 * Finds where the road's straight markings meet in the image and turns that point into the
 * camera's pitch. The working state is a `VanishPointModel`, which starts level. For a frame,
 * `DaxGetVanishPointFromSourceImage` stores an accepted point in it, and `DaxUpDateCameraParas`
 * then derives `camera_to_road` from that point, so the two must run in this order. The
 * projections at the end read the model: one pair uses the fixed level view, the other the current
 * pose.
 */
#include "src/lane/geometry/vanishing_point.h"

#include <array>
#include <cmath>

#include "src/numeric/svd.h"

namespace qm::lane {
namespace {

constexpr int kFewestRays = 3;

// The unit vector most nearly orthogonal to all `rows`, of which there are at least three.
cv::Vec3f MostOrthogonalTo(const VanishingDirection::Rays& rows) {
  std::array<const float*, VanishingDirection::Rays::kCapacity> row_table{};
  for (int i = 0; i < rows.size(); ++i) row_table[i] = rows[i].val;
  float singular_values[3] = {};
  float v[3][3] = {};
  float* v_table[] = {v[0], v[1], v[2]};
  // The answer is read from the third column of `v`, which relies on the singular values coming in
  // descending order, so that this column belongs to the smallest.
  computeSVD(row_table.data(), rows.size(), 3, singular_values, v_table);
  return {v[0][2], v[1][2], v[2][2]};
}

// The product is the camera's rotation away from level. For a level pose it is the identity, the
// same rotation that `level_view` is built with. It is worked out at each call, so a new
// `camera_to_road` takes effect at once.
RoadView PosedView(const VanishPointModel& model) {
  return {model.camera_matrix, model.camera_to_road.t() * LevelCameraToRoad(), model.height_m};
}

}  // namespace

void VanishingDirection::AddLine(const Rays& rays) {
  // The rays of a straight line lie in one plane through the camera's centre, and the vector
  // orthogonal to them is that plane's normal. `Solve` applies the same step to the normals, since
  // the shared direction lies in all the planes.
  if (rays.size() >= kFewestRays) normals_.Push(MostOrthogonalTo(rays));
}

std::optional<Vec3> VanishingDirection::Solve() const {
  if (normals_.size() < 2) return std::nullopt;
  // The decomposition needs as many rows as columns; a zero row changes no singular vector.
  Rays rows = normals_;
  if (rows.size() == 2) rows.Push({});
  return Vec3(MostOrthogonalTo(rows));
}

VanishPointModel DaxInitialVanishPointParas(const CameraParams& camera) {
  return {camera.matrix,
          camera.height_m,
          LevelCameraToRoad(),
          RoadView(camera.matrix, Mat3::eye(), camera.height_m),
          {static_cast<float>(camera.vanishing.x), static_cast<float>(camera.vanishing.y)}};
}

_QM_FLOAT_POINT DaxCalVpPoint(const VanishPointModel& model, const SelectedSlots& selected) {
  // The same matrix takes the rays in and the result out, so it only conditions the problem and
  // the points need not be scaled to its pixels.
  const Mat3 to_ray = model.camera_matrix.inv();
  VanishingDirection lines;
  VanishingDirection::Rays rays;
  for (const SelectedSlot& slot : selected) {
    rays.clear();
    for (const _QM_POINT point : slot.points) rays.Push(to_ray * Vec3(point.x, point.y, 1));
    lines.AddLine(rays);
  }

  // Parallel lines meet in the image plane's own direction, give or take float rounding.
  constexpr double kSmallestForwardPart = 1e-4;
  const std::optional<Vec3> direction = lines.Solve();
  // The negated comparison also turns away a NaN. The direction's sign is arbitrary, hence the
  // absolute value here; dividing by the third component below cancels the sign.
  if (!direction || !(std::abs((*direction)[2]) > kSmallestForwardPart)) return {0, 0};
  const Vec3 pixel = model.camera_matrix * (*direction / (*direction)[2]);
  return {static_cast<float>(pixel[0]), static_cast<float>(pixel[1])};
}

void DaxGetVanishPointFromSourceImage(const LanePointArray& markings, const CameraParams& camera,
                                      SelectedSlots& selected, VanishPointModel& model) {
  constexpr int kFewestPoints = 10;
  constexpr int kShortestSpanPx = 60;
  constexpr float kLargestRowShiftPx = 25;

  selected.clear();
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const PointList& points = markings[slot].points;
    // Spans are compared squared, 60 px as 3600, which saves the root.
    if (points.size() >= kFewestPoints &&
        SquaredSpan(points) >= kShortestSpanPx * kShortestSpanPx) {
      selected.Push({ThinOut(points), slot, false});
    }
  }
  const _QM_FLOAT_POINT found = DaxCalVpPoint(model, selected);
  const bool exists = found.x >= 1 || found.y >= 1;
  // Only the row is tested, as a pitch moves the horizon up or down. With a calibrated row of 240,
  // a find at row 262 is taken and one at 270 is not; the model then keeps its earlier point.
  if (exists && std::abs(found.y - static_cast<float>(camera.vanishing.y)) <= kLargestRowShiftPx) {
    model.g_CorrectVanishPoint = found;
  }
}

Mat3 QmGetCameraPosition(const Mat3& camera_matrix, _QM_FLOAT_POINT current, _QM_POINT reference) {
  constexpr double kSameDirectionRad = 0.01 * CV_PI / 180;
  constexpr double kNegligiblePitchRad = 1e-4;

  const Mat3 to_ray = camera_matrix.inv();
  // Here the angle between the rays counts, so the working pixels must be scaled to the source
  // pixels of the camera matrix.
  const Vec3 current_pixel(kSourceScale * current.x, kSourceScale * current.y, 1);
  const Vec3 turn = RotationBetween(cv::normalize(to_ray * current_pixel),
                                    cv::normalize(to_ray * SourcePixel(reference)));
  const double pitch = -turn[0];
  // The second test catches a turn that is nearly all sideways: (0.00005, 0.01, 0) is well over
  // 0.01 degrees but has too little pitch to use.
  if (cv::norm(turn) < kSameDirectionRad || std::abs(pitch) < kNegligiblePitchRad) {
    return LevelCameraToRoad();
  }
  return LevelCameraToRoad() * RotationOf({pitch, 0, 0}).t();
}

// The reference is the calibrated point and not the last pose, so errors do not add up from frame
// to frame.
void DaxUpDateCameraParas(const CameraParams& camera, VanishPointModel& model) {
  model.camera_to_road =
      QmGetCameraPosition(model.camera_matrix, model.g_CorrectVanishPoint, camera.vanishing);
}

std::optional<_QM_POINT> QmGetOriginalImgPt2WPt(const VanishPointModel& model, _QM_POINT pixel) {
  return model.level_view.ToRoadMm(pixel);
}

_QM_POINT QmGetOriginalWPt2ImgPt(const VanishPointModel& model, _QM_POINT road_mm) {
  return model.level_view.ToSourcePixel(road_mm);
}

std::optional<_QM_POINT> QmImgPt2WPt(const VanishPointModel& model, _QM_POINT pixel) {
  return PosedView(model).ToRoadMm(pixel);
}

_QM_POINT QmWPt2ImgPt(const VanishPointModel& model, _QM_POINT road_mm) {
  return PosedView(model).ToSourcePixel(road_mm);
}

DaxRtMatrixInfo DaxGetVanishPtRtMatrix(const VanishPointModel& model) {
  return DescribePose(model.camera_to_road, model.height_m, model.camera_matrix);
}

}  // namespace qm::lane
