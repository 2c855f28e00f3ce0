// Object tracking and curb finding for one fisheye blind-spot camera, for a host that feeds it with
// detections and segmentation maps. C++ only.

#pragma once

#include <memory>

#include "adas/blind_spot_types.h"
#include "adas/detections.h"
#include "adas/export.h"

namespace qm::trackers {

class AloneCamera;
class CurbFinder;

/// One per camera, used by one thread at a time; objects of this class share nothing. A call finds
/// nothing outside QmInitial .. QmUnInitial, and does nothing when given a null pointer.
class QmMultBsdCameraInterFace {
 public:
  ADAS_API QmMultBsdCameraInterFace();
  ADAS_API ~QmMultBsdCameraInterFace();

  /// Starts afresh, without objects or a camera model. `camera_id` is a BsdCameraId. Returns 1, or
  /// 0, holding nothing, without a configuration or the memory for its maps.
  ADAS_API int QmInitial(int camera_id, const _BSDConfig* config);
  ADAS_API void QmUnInitial();

  /// Until this is called, all ground positions and QmWorldToImg are (0, 0).
  ADAS_API void QmInitialCamera(const _QmCamExtIntrinPara* camera);

  /// Takes one frame. The maps stay the caller's, and must last until the frame has been processed.
  ADAS_API void QmSetCameraDataInfo(const _QM_PARAS* frame, const _DaxSegDataPointer* maps,
                                    const _QmBsdRegion* region, int out_camera_id);
  ADAS_API const _DaxSegDataPointer* QmGetSeg() const;

  /// Tracks the frame and writes up to kMaxOutputObjects objects. Stores and returns their count.
  ADAS_API int QmGetTrackObjInfo(_QmMulCamObjInfo* objects, int* count);

  /// Finds the frame's curbs, clearing the border cells of its curb map. Returns how many it wrote.
  ADAS_API int QmGetCurbFitInfo(__QM_NPU_CURB_POINT_INFO* curbs, int camera_id = 0);

  /// From a ground point (x, y) in millimetres to (row, column) of the camera frame.
  ADAS_API void QmWorldToImg(const float* world, float* image) const;

 private:
  std::unique_ptr<AloneCamera> pAloneCamera;
  std::unique_ptr<CurbFinder> pCurbFinder;
};

}  // namespace qm::trackers
