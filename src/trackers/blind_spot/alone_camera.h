#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "adas/detections.h"
#include "src/trackers/blind_spot/base_object.h"
#include "src/trackers/blind_spot/fisheye_model.h"
#include "src/trackers/blind_spot/object_matching.h"

namespace qm::trackers {

/// Follows the objects that one blind-spot camera sees: matches detections to them, predicts their
/// boxes, places them on the ground, and picks the one that matters most. Used on the channel's
/// worker thread only; it allocates nothing after QmInitial.
class AloneCamera {
 public:
  static constexpr size_t kMaxObjects = 63;
  static constexpr size_t kMaxEdges = 256;

  /// Forgets the objects and the camera model. `camera_id` is a BsdCameraId.
  void QmInitial(int32_t camera_id, const _BSDConfig& config);

  /// Takes one frame. The maps stay the caller's, and must last until qmMainProc has run.
  void DaxSetCameraData(const _QM_PARAS& frame, const _DaxSegDataPointer& maps,
                        const _QmBsdRegion& region, int32_t out_camera_id);

  /// Tracks the frame, writes up to kMaxOutputObjects objects, oldest first, and returns how many.
  /// An object is given out from its second frame on.
  int qmMainProc(_QmMulCamObjInfo* out);

  /// Puts an object's foot at the middle of its box's bottom edge, whatever the camera.
  void DaxCalObjsBottom_origin(_QM_BASE_OBJ& object) const;

  FisheyeModel& model() { return model_; }
  const _BSDConfig& QmGetBsdConfig() const { return stConfig; }
  const _QmBsdRegion& QmGetBsdRegion() const { return stRegion; }
  int32_t out_camera_id() const { return nOutCameraId; }
  const _QM_PARAS& DaxGetBusCameraParmData() const { return stFrame; }
  const std::vector<_QM_BASE_OBJ>& DaxGetBusDeviceInfo() const { return stObjs; }
  const _DaxSegDataPointer& QmGetSegData() const { return stSeg; }
  uint8_t* GetLaneSegCurbMap() const { return stSeg.pPlane[_DaxSegDataPointer::kCurb]; }
  uint8_t* GetLaneSegFreeSpaceMap() const { return stSeg.pPlane[_DaxSegDataPointer::kFreeSpace]; }
  uint8_t* GetSegPeopleMap() const { return stSeg.pPlane[_DaxSegDataPointer::kPeople]; }
  uint8_t* GetSegBikeMap() const { return stSeg.pPlane[_DaxSegDataPointer::kBike]; }

  // Places kept for combining several cameras; a single camera has nothing to put in them.
  static int getBikePeopleSeg(int32_t /*camera_id*/) { return 0; }
  static std::array<_QmMulCamObjInfo, kMaxOutputObjects>& DaxGetBusFusionResult();

 private:
  void trackingSingleCamerasbus();
  void qmFindEdges_origin();
  void StartUnmatchedObjects();
  void mulGenNewBaseObj_origin(const _QM_ALGINPUTOBJECT& detection);
  void MulRefreshOrigin();
  void mulUpdateObjs_origin();
  void mulFilterObjs_origin();
  void QmGetMainObj();
  int mulBusSetGroupInfoQuorvale(_QmMulCamObjInfo* out) const;

  void Observe(const _QM_ALGINPUTOBJECT& detection, _QM_BASE_OBJ& object) const;
  void DaxFindSegBottomNoCalibSelf(_QM_BASE_OBJ& object) const;
  void SetFootCell(float x, _QM_BASE_OBJ& object) const;
  void KeepFootInsideMaps(_QM_BASE_OBJ& object) const;
  _QM_POINT FootCellInImage(const _QM_BASE_OBJ& object) const;
  _QM_FLOAT_POINT GroundMetres(_QM_POINT working_pixel) const;
  bool IsFisheye() const;

  int64_t llIdCounter = 0;  ///< the last id handed out
  int32_t nCameraId = 0;
  _BSDConfig stConfig{};
  _QmBsdRegion stRegion{};
  std::vector<_QM_BASE_OBJ> stObjs;  ///< oldest first
  int32_t nOutCameraId = 0;
  _QM_PARAS stFrame{};
  _DaxSegDataPointer stSeg{};
  FisheyeModel model_;
  std::vector<_QM_MATCH_EDGE> edges_;
};

}  // namespace qm::trackers
