/*
 * Passes each call on to an AloneCamera, which takes the camera model and the frame, and gives its
 * curb map to a CurbFinder. Both objects live from QmInitial to QmUnInitial, and pAloneCamera
 * alone is tested as the sign of it. A frame has to be set with QmSetCameraDataInfo before its
 * objects and curbs are asked for.
 */
#include "src/trackers/bsd_camera_interface.h"

#include "src/trackers/blind_spot/alone_camera.h"
#include "src/trackers/blind_spot/curb_finder.h"

namespace qm::trackers {

QmMultBsdCameraInterFace::QmMultBsdCameraInterFace() = default;

// Defined here, where AloneCamera and CurbFinder are complete: unique_ptr cannot delete a type
// that is merely declared, as in the header.
QmMultBsdCameraInterFace::~QmMultBsdCameraInterFace() = default;

int QmMultBsdCameraInterFace::QmInitial(int camera_id, const _BSDConfig* config) {
  // The curb finder is made first and released last, so a set pAloneCamera implies a set
  // pCurbFinder, which QmGetCurbFitInfo dereferences untested.
  pCurbFinder = std::make_unique<CurbFinder>(*config);
  pAloneCamera = std::make_unique<AloneCamera>();
  pAloneCamera->QmInitial(camera_id, *config);
  return 1;
}

void QmMultBsdCameraInterFace::QmUnInitial() {
  pAloneCamera.reset();
  pCurbFinder.reset();
}

void QmMultBsdCameraInterFace::QmInitialCamera(const _QmCamExtIntrinPara* camera) {
  if (pAloneCamera) pAloneCamera->model().QmInitialCam(*camera);
}

void QmMultBsdCameraInterFace::QmSetCameraDataInfo(const _QM_PARAS* frame,
                                                   const _DaxSegDataPointer* maps,
                                                   const _QmBsdRegion* region, int out_camera_id) {
  if (pAloneCamera) pAloneCamera->DaxSetCameraData(*frame, *maps, *region, out_camera_id);
}

const _DaxSegDataPointer* QmMultBsdCameraInterFace::QmGetSeg() const {
  return pAloneCamera ? &pAloneCamera->QmGetSegData() : nullptr;
}

int QmMultBsdCameraInterFace::QmGetTrackObjInfo(_QmMulCamObjInfo* objects, int* count) {
  *count = pAloneCamera ? pAloneCamera->qmMainProc(objects) : 0;
  return *count;
}

int QmMultBsdCameraInterFace::QmGetCurbFitInfo(__QM_NPU_CURB_POINT_INFO* curbs, int /*camera_id*/) {
  *curbs = {};
  return pAloneCamera ? pCurbFinder->Find(pAloneCamera->GetLaneSegCurbMap(), curbs) : 0;
}

void QmMultBsdCameraInterFace::QmWorldToImg(const float* world, float* image) const {
  _QM_FLOAT_POINT point = {0.0f, 0.0f};
  if (pAloneCamera) point = pAloneCamera->model().world_to_image_3D({world[0], world[1], 0.0f});
  image[0] = point.x;
  image[1] = point.y;
}

}  // namespace qm::trackers
