#pragma once

#include "src/detect/image_view.h"

namespace qm::detect {

constexpr ImageSize kDriverWindowSize{768, 512};

/// The part of the camera's picture in which the driver is looked for. In mode 0 the intake has
/// already scaled a 1080 x 720 region down to the window; in the other modes the channel's frame is
/// the whole picture, and the window is cut from it unscaled.
struct DriverWindow {
  /// The host's present choice.
  static DriverWindow Current();

  [[nodiscard]] bool is_prescaled() const { return mode == 0; }
  /// Mode 1 has the driver on the right of the picture, and checks the belt on the left too.
  [[nodiscard]] bool has_second_seat() const { return mode == 1; }

  /// For an image of `size` that shows the whole window.
  [[nodiscard]] ImageView View(ImageSize size = kDriverWindowSize) const;
  /// The same window cut elsewhere. A prescaled window cannot move.
  [[nodiscard]] DriverWindow MovedTo(int new_x, int new_y) const;

  int mode = 0;
  int x = 100;  ///< Camera pixels.
  int y = 0;
};

}  // namespace qm::detect
