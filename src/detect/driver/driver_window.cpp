/*
 * Turns the host's mode and crop position into a window and its mapping to camera pixels.
 */
#include "src/detect/driver/driver_window.h"

#include "src/common/camera_crops.h"

namespace qm::detect {

DriverWindow DriverWindow::Current() {
  DriverWindow window;
  window.mode = QmGetDsmMode();
  QmGetDsmCropPos(&window.x, &window.y);
  return window;
}

ImageView DriverWindow::View(ImageSize size) const {
  // Across 768 pixels, a prescaled window shows 1080 / 768 = 1.40625 camera pixels each, a cut one
  // exactly 1.
  const ImageSize extent =
      is_prescaled() ? ImageSize{kDsmCropWidth, kDsmCropHeight} : kDriverWindowSize;
  return {size, {x, y, extent.width, extent.height}};
}

DriverWindow DriverWindow::MovedTo(int new_x, int new_y) const {
  return is_prescaled() ? *this : DriverWindow{mode, new_x, new_y};
}

}  // namespace qm::detect
