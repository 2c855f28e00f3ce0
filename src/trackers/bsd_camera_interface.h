#pragma once

#include <memory>

#include "src/common/detect_data.h"
#include "src/trackers/bsd_types.h"

namespace qm::trackers {

class AloneCamera;
class CurbFinder;

/// The entry to object tracking and curb finding for one fisheye blind-spot camera. One per
/// channel, used on its worker thread only. Outside QmInitial .. QmUnInitial every call finds
/// nothing.
class QmMultBsdCameraInterFace {
 public:
  QmMultBsdCameraInterFace();
  ~QmMultBsdCameraInterFace();

  /// Starts afresh, without objects or a camera model. Returns 1.
  int QmInitial(int camera_id, const _BSDConfig* config);
  void QmUnInitial();

  /// Until this is called, all ground positions and QmWorldToImg are (0, 0).
  void QmInitialCamera(const _QmCamExtIntrinPara* camera);

  /// Takes one frame. The maps stay the caller's, and must last until the frame has been processed.
  void QmSetCameraDataInfo(const _QM_PARAS* frame, const _DaxSegDataPointer* maps,
                           const _QmBsdRegion* region, int out_camera_id);
  const _DaxSegDataPointer* QmGetSeg() const;

  /// Tracks the frame and writes up to kMaxOutputObjects objects. Stores and returns their count.
  int QmGetTrackObjInfo(_QmMulCamObjInfo* objects, int* count);

  /// Finds the frame's curbs, clearing the border cells of its curb map. Returns how many it wrote.
  int QmGetCurbFitInfo(__QM_NPU_CURB_POINT_INFO* curbs, int camera_id = 0);

  /// From a ground point (x, y) in millimetres to (row, column) of the camera frame.
  void QmWorldToImg(const float* world, float* image) const;

 private:
  std::unique_ptr<AloneCamera> pAloneCamera;
  std::unique_ptr<CurbFinder> pCurbFinder;
};

}  // namespace qm::trackers
