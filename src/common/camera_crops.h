// Which part of a 1280 x 720 camera image the driver and blind-spot networks see. Any thread.
#pragma once

namespace qm {

/// Size of the driver camera's window in mode 0.
inline constexpr int kDsmCropWidth = 1080;
inline constexpr int kDsmCropHeight = 720;

/// Mode 0 looks at a window at the crop position; any other mode at the whole frame. Modes 0 to 2
/// also reset the crop position and return 0; another mode is stored and returned.
int QmSetDsmMode(int mode);
[[nodiscard]] int QmGetDsmMode();

void QmSetDsmCropPos(int x, int y);
void QmGetDsmCropPos(int* x, int* y);

// The blind-spot networks were trained on these windows, so they are fixed: the setters accept
// their arguments and change nothing.
void QmGetBsdCropPos(int* x, int* y, int* width, int* height);
void QmGetBsd2CropPos(int* x, int* y, int* width, int* height);
void QmGetRightFrontBackBsdCropPos(int* x, int* y, int* width, int* height);
void QmGetRightFrontBackBsd2CropPos(int* x, int* y, int* width, int* height);
void QmSetBsdCropPos(int x, int y, int width, int height);
void QmSetBsd2CropPos(int x, int y, int width, int height);
void QmSetRightFrontBackBsdCropPos(int x, int y, int width, int height);
void QmSetRightFrontBackBsd2CropPos(int x, int y, int width, int height);

}  // namespace qm
