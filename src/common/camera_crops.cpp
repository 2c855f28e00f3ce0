#include "src/common/camera_crops.h"

#include <atomic>
#include <iterator>

#include "src/common/geometry_types.h"
#include "src/common/guarded.h"

namespace qm {
namespace {

constexpr _QM_POINT kDsmCropByMode[] = {{100, 0}, {512, 0}, {0, 0}};

// The side of the image that shows the vehicle's own flank is left out.
constexpr _QM_RECT kRightRearCrop = {256, 80, 1024, 640};
constexpr _QM_RECT kRightFrontCrop = {0, 80, 1024, 640};

std::atomic<int> g_nDsmMode{0};
Guarded<_QM_POINT> g_dsm_crop{kDsmCropByMode[0]};

void Unpack(const _QM_RECT& crop, int* x, int* y, int* width, int* height) {
  *x = crop.x;
  *y = crop.y;
  *width = crop.width;
  *height = crop.height;
}

}  // namespace

int QmSetDsmMode(int mode) {
  g_nDsmMode = mode;
  if (mode < 0 || mode >= static_cast<int>(std::size(kDsmCropByMode))) return mode;
  g_dsm_crop.Set(kDsmCropByMode[mode]);
  return 0;
}

int QmGetDsmMode() { return g_nDsmMode; }

void QmSetDsmCropPos(int x, int y) { g_dsm_crop.Set({x, y}); }

void QmGetDsmCropPos(int* x, int* y) {
  const _QM_POINT position = g_dsm_crop.Get();
  *x = position.x;
  *y = position.y;
}

void QmGetBsdCropPos(int* x, int* y, int* width, int* height) {
  Unpack(kRightRearCrop, x, y, width, height);
}

void QmGetBsd2CropPos(int* x, int* y, int* width, int* height) {
  Unpack(kRightRearCrop, x, y, width, height);
}

void QmGetRightFrontBackBsdCropPos(int* x, int* y, int* width, int* height) {
  Unpack(kRightFrontCrop, x, y, width, height);
}

void QmGetRightFrontBackBsd2CropPos(int* x, int* y, int* width, int* height) {
  Unpack(kRightFrontCrop, x, y, width, height);
}

void QmSetBsdCropPos(int, int, int, int) {}
void QmSetBsd2CropPos(int, int, int, int) {}
void QmSetRightFrontBackBsdCropPos(int, int, int, int) {}
void QmSetRightFrontBackBsd2CropPos(int, int, int, int) {}

}  // namespace qm
