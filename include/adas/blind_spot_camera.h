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
  /// 0, holding nothing, without a configuration, with maps outside 1 to 1280 cells across and 1
  /// to 720 down, with a scale that is not above 0 or not finite, or without the memory for them.
  ADAS_API int QmInitial(int camera_id, const _BSDConfig* config);
  ADAS_API void QmUnInitial();

  /// Until this is called, all ground positions and QmWorldToImg are (0, 0). A camera with a lens,
  /// rotation or position value that is no finite number is not taken: the one before stays.
  ADAS_API void QmInitialCamera(const _QmCamExtIntrinPara* camera);

  /// Takes one frame. Of its detections the first nObjectNum are used, no more than the 80 it holds
  /// and none for a count below 1. Each of the maps, which may be null, holds nSegWidth x
  /// nSegHeight bytes, row by row; they stay the caller's, and must last until the frame has been
  /// processed.
  ADAS_API void QmSetCameraDataInfo(const _QM_PARAS* frame, const _DaxSegDataPointer* maps,
                                    const _QmBsdRegion* region, int out_camera_id);
  ADAS_API const _DaxSegDataPointer* QmGetSeg() const;

  /// Tracks the frame and writes up to kMaxOutputObjects objects, 2,304 bytes. Stores and returns
  /// their count; 0 without a record to write to or a count to store.
  ADAS_API int QmGetTrackObjInfo(_QmMulCamObjInfo* objects, int* count);

  /// Finds the frame's curbs, clearing the border cells of its curb map. Writes the whole record,
  /// 9,616 bytes, and returns how many chains it holds.
  ADAS_API int QmGetCurbFitInfo(__QM_NPU_CURB_POINT_INFO* curbs, int camera_id = 0);

  /// From a ground point (x, y) in millimetres to (row, column) of the camera frame, two floats
  /// each.
  ADAS_API void QmWorldToImg(const float* world, float* image) const;

 private:
  std::unique_ptr<AloneCamera> pAloneCamera;
  std::unique_ptr<CurbFinder> pCurbFinder;
};

}  // namespace qm::trackers
