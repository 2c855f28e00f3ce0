#pragma once

#include <cstdint>

#include "src/common/video_process.h"
#include "src/detect/image_view.h"

namespace cv {
class Mat;
}

namespace qm::detect {

ImageSize SizeOf(const _HD_VIDEO_FRAME& frame);

/// A view of the frame's luma plane; no pixels are copied.
cv::Mat LumaOf(const _HD_VIDEO_FRAME& frame);

/// A frame of the pool that a detector prepares as a network's input. The fills return false, and
/// leave the old picture, when the 2-D engine refuses them.
class WorkFrame {
 public:
  /// The new frame is black and colourless, so a CPU warp need only write its luma.
  [[nodiscard]] bool Allocate(ImageSize size);
  void Release() { frame_.Release(); }

  /// Fills the frame with all of `source`, scaled.
  [[nodiscard]] bool Resize(const _HD_VIDEO_FRAME& source);
  /// Fills the frame with the part of `source` at (x, y), unscaled.
  [[nodiscard]] bool Crop(const _HD_VIDEO_FRAME& source, int32_t x, int32_t y);
  void ClearLuma();

  [[nodiscard]] bool allocated() const { return frame_.allocated(); }
  [[nodiscard]] ImageSize size() const { return SizeOf(*frame_.get()); }
  [[nodiscard]] uint8_t* luma() const { return frame_.pixels(); }
  [[nodiscard]] _HD_VIDEO_FRAME* get() { return frame_.get(); }
  const _HD_VIDEO_FRAME& operator*() const { return *frame_.get(); }

 private:
  PoolFrame frame_;
};

}  // namespace qm::detect
