// The road's vanishing point, and the level camera model that serves while no arc fit is valid.
#pragma once

#include <optional>

#include "src/lane/geometry/road_view.h"
#include "src/lane/lane_points.h"

namespace qm::lane {

/// Finds the direction that several straight image lines share.
class VanishingDirection {
 public:
  /// Rays from the camera's centre through the points of one line.
  using Rays = BoundedList<cv::Vec3f, PointList::kCapacity>;

  /// A line of fewer than three rays is ignored.
  void AddLine(const Rays& rays);

  /// A unit vector in camera axes; none with fewer than two lines.
  [[nodiscard]] std::optional<Vec3> Solve() const;

 private:
  Rays normals_;  // Of the planes through the camera's centre and each line.
};

struct VanishPointModel {
  Mat3 camera_matrix;
  double height_m = 0;
  Mat3 camera_to_road;
  RoadView level_view;
  _QM_FLOAT_POINT g_CorrectVanishPoint{};  ///< Working pixels; (0, 0) for none.
};

[[nodiscard]] VanishPointModel DaxInitialVanishPointParas(const CameraParams& camera);

/// The least-squares common point of the slots' lines, in working pixels. (0, 0) with fewer than
/// two lines, or with parallel ones.
[[nodiscard]] _QM_FLOAT_POINT DaxCalVpPoint(const VanishPointModel& model,
                                            const SelectedSlots& selected);

/// Selects every long marking and takes their vanishing point, unless it is far off the calibrated
/// horizon.
void DaxGetVanishPointFromSourceImage(const LanePointArray& markings, const CameraParams& camera,
                                      SelectedSlots& selected, VanishPointModel& model);

/// The camera-to-road matrix of a camera that has pitched so far that its vanishing point moved
/// from `reference` to `current`.
[[nodiscard]] Mat3 QmGetCameraPosition(const Mat3& camera_matrix, _QM_FLOAT_POINT current,
                                       _QM_POINT reference);
void DaxUpDateCameraParas(const CameraParams& camera, VanishPointModel& model);

// From working pixels to the road in millimetres, and from there to source pixels: for a level
// camera, and for the model's own pose.
[[nodiscard]] std::optional<_QM_POINT> QmGetOriginalImgPt2WPt(const VanishPointModel& model,
                                                              _QM_POINT pixel);
[[nodiscard]] _QM_POINT QmGetOriginalWPt2ImgPt(const VanishPointModel& model, _QM_POINT road_mm);
[[nodiscard]] std::optional<_QM_POINT> QmImgPt2WPt(const VanishPointModel& model, _QM_POINT pixel);
[[nodiscard]] _QM_POINT QmWPt2ImgPt(const VanishPointModel& model, _QM_POINT road_mm);
inline constexpr auto& DaxGetWorldtoImgPtFromVanishPoint = QmWPt2ImgPt;

[[nodiscard]] DaxRtMatrixInfo DaxGetVanishPtRtMatrix(const VanishPointModel& model);

}  // namespace qm::lane
