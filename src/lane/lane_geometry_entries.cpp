// The entries of "adas/lane_geometry.h": the detector's own geometry, for a host.

#include "adas/lane_geometry.h"

#include <algorithm>

#include "src/common/between_frames.h"
#include "src/common/forward_state.h"
#include "src/common/no_throw.h"
#include "src/common/numeric_cast.h"
#include "src/lane/detector_state.h"
#include "src/lane/geometry/tracking_models.h"
#include "src/lane/geometry/vanishing_point.h"
#include "src/lane/groups/arc_groups.h"

namespace qm::lane {
namespace {

// Takes nine floats in the storage order of `Mat3::val`. The length cannot be checked here, so
// every caller has to bring a full array.
Mat3 MatrixOf(const float* entries) {
  Mat3 matrix;
  std::copy(entries, entries + 9, matrix.val);
  return matrix;
}

// Counterpart of `MatrixOf`: the entries keep their order and are narrowed to float for the host's
// array of nine.
void CopyMatrix(const Mat3& matrix, float* entries) {
  std::transform(matrix.val, matrix.val + 9, entries,
                 [](double v) { return static_cast<float>(v); });
}

// A camera placed at (0, 0, height); the lateral and forward parts of a translation are added to
// or taken from the road point by the callers.
VanishPointModel PosedCamera(const float* camera_to_road, const float* translation_m,
                             const float* camera_matrix) {
  VanishPointModel model;
  model.camera_matrix = MatrixOf(camera_matrix);
  model.height_m = translation_m[2];
  model.camera_to_road = MatrixOf(camera_to_road);
  return model;
}

// Moves a road point in millimetres by a translation in metres. With a translation of (0.5, 1.5)
// and sign +1, (100, 2000) becomes (600, 3500); sign -1 leads from there back to (100, 2000).
_QM_POINT Shifted(_QM_POINT road_mm, const float* translation_m, double sign) {
  constexpr double kMmPerM = 1000;
  return {SaturateCast(road_mm.x + sign * kMmPerM * translation_m[0]),
          SaturateCast(road_mm.y + sign * kMmPerM * translation_m[1])};
}

// The public callbacks are the lane tracking's models. A host has no tracking record to give, so
// what can be checked is: every pointer is there, and the sizes are those of the model.
using MakeModel = ArcModel (*)(const _LaneTracking&);

// `kMake` is a template argument, so each public callback is bound to its model at compile time.
// `data` has to point to a `_LaneTracking`, which the cast below cannot verify. A wrong `m` leaves
// `residuals` untouched.
template <MakeModel kMake>
void Residuals(const char* name, const float* parameters, int m, const void* data,
               float* residuals) {
  if (parameters == nullptr || data == nullptr || residuals == nullptr) return;
  NoThrow(name, [&] {
    const ArcModel model = kMake(*static_cast<const _LaneTracking*>(data));
    if (m == model.ResidualCount()) model.Residuals(parameters, residuals);
    return 0;
  });
}

// Whether the Jacobian block is zeroed before the model fills it. With `kNo`, an entry that the
// model does not write stays as the caller passed it.
enum class Clear { kNo, kFirst };

// Checks both dimensions before the first write, as `n * m` also sizes the block to be cleared. On
// a mismatch `jacobian` keeps what it held, and nothing reports that to the caller.
template <MakeModel kMake, Clear kClear = Clear::kNo>
void Jacobian(const char* name, const float* parameters, int n, int m, const void* data,
              float* jacobian) {
  if (parameters == nullptr || data == nullptr || jacobian == nullptr) return;
  NoThrow(name, [&] {
    const ArcModel model = kMake(*static_cast<const _LaneTracking*>(data));
    if (n != model.ParameterCount() || m != model.ResidualCount()) return 0;
    if (kClear == Clear::kFirst) std::fill_n(jacobian, n * m, 0.0f);
    model.Jacobian(parameters, jacobian);
    return 0;
  });
}

}  // namespace
}  // namespace qm::lane

using qm::NoThrow;
namespace lane = qm::lane;
using qm::BetweenFrames;

void DaxGetVanishPointFromSourceImage() {
  // The lambda states the lock requirement itself, because Clang's thread safety analysis checks a
  // lambda as a function of its own.
  BetweenFrames(__func__, -1, []() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    lane::DaxGetVanishPointFromSourceImage(lane::DaxGetVanishArrayPtr(),
                                           lane::QmGetCameraParamsPtr(),
                                           lane::DaxGetTureVanishArrayPtr(), lane::qmGetSVDWork());
    return 0;
  });
}

_QM_POINT DaxGetWorldtoImgPtFromVanishPoint(_QM_POINT road_mm) {
  // Preset because the status of `BetweenFrames` is dropped: when the projection does not
  // complete, the caller gets (0, 0) and has no other sign of it.
  _QM_POINT pixel{0, 0};
  BetweenFrames(__func__, -1, [&]() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    pixel = lane::DaxGetWorldtoImgPtFromVanishPoint(lane::qmGetSVDWork(), road_mm);
    return 0;
  });
  return pixel;
}

int QmImgPt2WPt(_QM_POINT image, const float camera_to_road[9], const float translation_m[3],
                const float camera_matrix[9], _QM_POINT* road_mm) {
  if (camera_to_road == nullptr || translation_m == nullptr || camera_matrix == nullptr ||
      road_mm == nullptr) {
    return -1;
  }
  return NoThrow(__func__, [&] {
    // The model's camera stands above the road origin, so this point is relative to the spot below
    // the camera. The shift with +1 then adds the camera's lateral and forward offset.
    const std::optional<_QM_POINT> below_camera =
        lane::QmImgPt2WPt(lane::PosedCamera(camera_to_road, translation_m, camera_matrix), image);
    // An image point without a road point counts as a failure too, and `road_mm` keeps its old
    // value.
    if (!below_camera) return -1;
    *road_mm = lane::Shifted(*below_camera, translation_m, +1);
    return 0;
  });
}

// Reverse of `QmImgPt2WPt`: the camera's offset is taken off the road point first, since the model
// knows only the height. No result is rejected here, so 0 means just that the projection ran.
int QmWPt2ImgPt(_QM_POINT road_mm, const float camera_to_road[9], const float translation_m[3],
                const float camera_matrix[9], _QM_POINT* image) {
  if (camera_to_road == nullptr || translation_m == nullptr || camera_matrix == nullptr ||
      image == nullptr) {
    return -1;
  }
  return NoThrow(__func__, [&] {
    *image = lane::QmWPt2ImgPt(lane::PosedCamera(camera_to_road, translation_m, camera_matrix),
                               lane::Shifted(road_mm, translation_m, -1));
    return 0;
  });
}

void QmGetCameraPosition(const float camera_matrix[9], _QM_FLOAT_POINT current, _QM_POINT reference,
                         float camera_to_road[9]) {
  if (camera_matrix == nullptr || camera_to_road == nullptr) return;
  NoThrow(__func__, [&] {
    // The matrix is complete before `CopyMatrix` starts, so an exception during the calculation
    // leaves `camera_to_road` as it was.
    lane::CopyMatrix(lane::QmGetCameraPosition(lane::MatrixOf(camera_matrix), current, reference),
                     camera_to_road);
    return 0;
  });
}

void DaxUpDateCameraParas() {
  BetweenFrames(__func__, -1, []() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    // Gets the same SVD work object as the two vanishing point entries above, so all three share
    // that state under the lock.
    lane::DaxUpDateCameraParas(lane::QmGetCameraParamsPtr(), lane::qmGetSVDWork());
    return 0;
  });
}

// The 0 says that the call completed, not that a radius was found.
int QmGetRadiusAndIntercepImu() {
  return BetweenFrames(__func__, -1, []() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    lane::QmGetRadiusAndIntercepImu(lane::QmGetCameraParamsPtr(),
                                    lane::Detector().geometry.tracker);
    return 0;
  });
}

// The buffer is ignored and may be null: the fit lives in the object that
// `lane::qmGetArcFitImuObj` refers to.
int qmImuArcFitCreate(uint8_t* /*memory*/) {
  return BetweenFrames(__func__, -1, []() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    lane::qmImuArcFitCreate(lane::qmGetArcFitImuObj());
    return 0;
  });
}

void qmImuArcFitReset() {
  BetweenFrames(__func__, []() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    lane::qmImuArcFitReset(lane::qmGetArcFitImuObj());
  });
}

void qmImuArcFitDelete() {
  BetweenFrames(__func__, []() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    lane::qmImuArcFitDelete(lane::qmGetArcFitImuObj());
  });
}

// Hands out the lane layer's own object, which the host must not free. The result is null while
// the fit holds no groups.
void* qmGetArcFitImuObj() {
  return BetweenFrames(__func__, static_cast<void*>(nullptr),
                       []() ADAS_REQUIRES(qm::g_forward_state_mutex) -> void* {
                         lane::ImuArcFit& fit = lane::qmGetArcFitImuObj();
                         return fit.groups.empty() ? nullptr : &fit;
                       });
}

void* qmGetArcImuWorkMem() {
  // The null is typed and the lambda names `void*`, since the conditional alone would give it a
  // pointer to the group type.
  return BetweenFrames(__func__, static_cast<void*>(nullptr),
                       []() ADAS_REQUIRES(qm::g_forward_state_mutex) -> void* {
                         lane::ImuArcFit& fit = lane::qmGetArcFitImuObj();
                         return fit.groups.empty() ? nullptr : fit.groups.data();
                       });
}

// Every model is evaluated in double precision, so a "_double" name is the model itself.
void objectErrorFunction_init_double(const float* parameters, int m, const void* data,
                                     float* residuals, int* /*user_break*/) {
  // This signature carries no parameter count, so `parameters` must be as long as the model
  // expects; only `m` is checked.
  lane::Residuals<lane::InitialModel>(__func__, parameters, m, data, residuals);
}

void objectErrorFunctionComputeJacobianMatrix_init_double(const float* parameters, int n, int m,
                                                          const void* data, float* jacobian) {
  lane::Jacobian<lane::InitialModel>(__func__, parameters, n, m, data, jacobian);
}

void objectErrorFunction_imu(const float* parameters, int m, const void* data, float* residuals,
                             int* /*user_break*/) {
  lane::Residuals<lane::FullRotationModel>(__func__, parameters, m, data, residuals);
}

void objectErrorFunctionComputeJacobianMatrix_imu(const float* parameters, int n, int m,
                                                  const void* data, float* jacobian) {
  // Has to name the same model as the residual callback beside it, or a solver would follow the
  // slopes of a different function.
  lane::Jacobian<lane::FullRotationModel>(__func__, parameters, n, m, data, jacobian);
}

void objectErrorFunction_imu_gravity(const float* parameters, int m, const void* data,
                                     float* residuals, int* /*user_break*/) {
  lane::Residuals<lane::UnweightedModel>(__func__, parameters, m, data, residuals);
}

void objectErrorFunctionComputeJacobianMatrix_imu_gravity(const float* parameters, int n, int m,
                                                          const void* data, float* jacobian) {
  lane::Jacobian<lane::UnweightedModel>(__func__, parameters, n, m, data, jacobian);
}

// The argument order differs from the other Jacobians: `jacobian` comes before the sizes. This is
// also the one entry that clears the block first.
void jacCostFuncImu(const float* parameters, float* jacobian, int n, int m, const void* data) {
  lane::Jacobian<lane::FixedCurvatureWeightModel, lane::Clear::kFirst>(__func__, parameters, n, m,
                                                                       data, jacobian);
}

void QmArcConnectOptimizationPt() {
  BetweenFrames(__func__, -1, []() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    lane::DetectorState& detector = lane::Detector();
    // Takes the marking pieces, not the curbs, and reads the vanishing row from the settings at
    // each call.
    lane::QmArcConnectOptimizationPt(detector.g_CircularArctmpGroup,
                                     qm::qmGetSettings()->ptVanishing.y,
                                     detector.points.g_VanishPointArray);
    return 0;
  });
}
