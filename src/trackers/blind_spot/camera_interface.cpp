/*
 * Checks what callers pass in and forwards it to a tracker and a curb finder. QmInitial creates
 * both or neither, so testing `pAloneCamera` is enough to know that both exist. The calibration
 * goes in after QmInitial, and each frame through QmSetCameraDataInfo before its objects or curbs
 * are asked for. Without a successful QmInitial the calls do nothing or give zeros or null.
 */
#include <algorithm>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <iterator>

#include "adas/blind_spot_camera.h"
#include "src/common/geometry_types.h"
#include "src/trackers/blind_spot/alone_camera.h"
#include "src/trackers/blind_spot/curb_finder.h"

namespace qm::trackers {
namespace {

// NaN fails the comparison, and infinity fails the second test.
bool IsPositive(float value) { return value > 0 && std::isfinite(value); }

// A cell finer than a pixel of the camera frame tells nothing more. The scales take map cells to
// frame pixels.
bool IsMapSize(const _BSDConfig& config) {
  return config.nSegWidth >= 1 && config.nSegWidth <= kCameraWidth && config.nSegHeight >= 1 &&
         config.nSegHeight <= kCameraHeight && IsPositive(config.fScaleX) &&
         IsPositive(config.fScaleY);
}

bool IsFinite(const _QmCamExtIntrinPara& camera) {
  const auto all_finite = [](const auto& values) {
    return std::all_of(std::begin(values), std::end(values),
                       [](double value) { return std::isfinite(value); });
  };
  // One NaN or infinity would spread through the projection into the computed points, so a single
  // bad value rejects the whole calibration.
  const _OcamParams& lens = camera.stOcam;
  return all_finite(lens.pol) && all_finite(lens.invpol) &&
         all_finite(std::initializer_list<double>{lens.xc, lens.yc, lens.c, lens.d, lens.e}) &&
         all_finite(camera.R) && all_finite(camera.T);
}

}  // namespace

QmMultBsdCameraInterFace::QmMultBsdCameraInterFace() = default;

// Defined where AloneCamera and CurbFinder are complete types, which a unique_ptr needs in order
// to delete them.
QmMultBsdCameraInterFace::~QmMultBsdCameraInterFace() = default;

int QmMultBsdCameraInterFace::QmInitial(int camera_id, const _BSDConfig* config) {
  // Done before the check, so a rejected configuration also ends the earlier tracking.
  QmUnInitial();
  if (config == nullptr || !IsMapSize(*config)) return 0;
  try {
    pCurbFinder = std::make_unique<CurbFinder>(*config);
    pAloneCamera = std::make_unique<AloneCamera>();
    pAloneCamera->QmInitial(camera_id, *config);
  } catch (const std::exception&) {
    // The tracker may already exist when its QmInitial throws, so both are dropped.
    QmUnInitial();
    return 0;
  }
  return 1;
}

void QmMultBsdCameraInterFace::QmUnInitial() {
  pAloneCamera.reset();
  pCurbFinder.reset();
}

void QmMultBsdCameraInterFace::QmInitialCamera(const _QmCamExtIntrinPara* camera) {
  // A refused calibration leaves the previous one in force. QmInitial makes a new tracker, so the
  // calibration must be given again after it.
  if (pAloneCamera && camera != nullptr && IsFinite(*camera)) {
    pAloneCamera->model().QmInitialCam(*camera);
  }
}

void QmMultBsdCameraInterFace::QmSetCameraDataInfo(const _QM_PARAS* frame,
                                                   const _DaxSegDataPointer* maps,
                                                   const _QmBsdRegion* region, int out_camera_id) {
  // On a null argument the previously stored frame stays in place.
  if (frame == nullptr || maps == nullptr || region == nullptr) return;
  if (pAloneCamera) pAloneCamera->DaxSetCameraData(*frame, *maps, *region, out_camera_id);
}

const _DaxSegDataPointer* QmMultBsdCameraInterFace::QmGetSeg() const {
  // Points into the tracker, so it is valid only until the next QmInitial or QmUnInitial.
  return pAloneCamera ? &pAloneCamera->QmGetSegData() : nullptr;
}

int QmMultBsdCameraInterFace::QmGetTrackObjInfo(_QmMulCamObjInfo* objects, int* count) {
  // `objects` needs room for kMaxOutputObjects entries, as the tracker is not told its size.
  if (objects == nullptr || count == nullptr) return 0;
  *count = pAloneCamera ? pAloneCamera->qmMainProc(objects) : 0;
  return *count;
}

int QmMultBsdCameraInterFace::QmGetCurbFitInfo(__QM_NPU_CURB_POINT_INFO* curbs, int /*camera_id*/) {
  if (curbs == nullptr) return 0;
  *curbs = {};
  return pAloneCamera ? pCurbFinder->Find(pAloneCamera->GetLaneSegCurbMap(), curbs) : 0;
}

void QmMultBsdCameraInterFace::QmWorldToImg(const float* world, float* image) const {
  if (world == nullptr || image == nullptr) return;
  _QM_FLOAT_POINT point = {0.0f, 0.0f};
  // Only the first two world values are read; the height is taken as 0. Without a tracker the
  // result is (0, 0).
  if (pAloneCamera) point = pAloneCamera->model().world_to_image_3D({world[0], world[1], 0.0f});
  image[0] = point.x;
  image[1] = point.y;
}

}  // namespace qm::trackers
