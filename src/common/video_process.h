// NV12 frames from the chip's memory pool, and scaling and cropping between them.
#pragma once

#include <cstdint>

#include "adas/video_frame.h"
#include "src/common/geometry_types.h"

namespace qm {

/// All operations return 0, or -1 after printing why. Only the video-processing path is state, so
/// the static operations may be called from any thread. Scaling and cropping pass the source's
/// frame count and time stamp on to the destination.
class QmVideoProcess {
 public:
  /// Gives `frame`, whose width and height are set, a mapped NV12 buffer. Prefer `PoolFrame`.
  static int QmGetFrameBlkInfo(_HD_VIDEO_FRAME* frame);
  /// The same with a 24-bit RGB buffer, whatever format is asked for.
  static int QmGetFrameBlkInfo(_HD_VIDEO_FRAME* frame, uint32_t pixel_format);
  /// Also forgets the addresses, so that a second release does nothing.
  static int QmReleaseFrameBlkInfo(_HD_VIDEO_FRAME* frame);

  /// Scales the whole source into the whole destination.
  static int QmResizeImage(const _HD_VIDEO_FRAME* src, _HD_VIDEO_FRAME* dst);
  /// Copies the window of the destination's size at (x, y), unscaled.
  static int QmCropImage(const _HD_VIDEO_FRAME* src, _HD_VIDEO_FRAME* dst, int x, int y);
  /// Scales a window, which must lie inside the source, into the whole destination.
  static int QmCropImage(const _HD_VIDEO_FRAME* src, _HD_VIDEO_FRAME* dst, int x, int y, int width,
                         int height);

  /// Pastes the whole source at an even (x, y); it must fit. On the CPU.
  static int QmCopyRegionImage(const _HD_VIDEO_FRAME* src, _HD_VIDEO_FRAME* dst, int x, int y);
  /// Makes the frame colourless.
  static int QmSetImageData(_HD_VIDEO_FRAME* frame);
  /// Scales a window too small for the 2-D engine (a traffic sign) on the CPU. The window is
  /// rounded down to even numbers, and must be 4 x 4 or more and inside the source.
  static int QmCopyImageAndResizeTsr(const _HD_VIDEO_FRAME* src, _HD_VIDEO_FRAME* dst,
                                     _QM_RECT window);
  /// Checks its arguments and draws nothing.
  static int QmDrawRect(const _HD_VIDEO_FRAME* frame, const _QM_RECT* rect);

  /// Opens a path through the video-processing unit. Devices outside 0 to 16 are ignored.
  int QmVideoProcessInit(int device);
  int QmVideoProcessUnInit();
  /// Converts through the opened path.
  int QmConvertImage(_HD_VIDEO_FRAME* src, _HD_VIDEO_FRAME* dst) const;

 private:
  uint32_t path_ = 0;  // 0 while closed.
};

/// Owns one NV12 frame of the pool.
class PoolFrame {
 public:
  PoolFrame() = default;
  ~PoolFrame() { Release(); }
  PoolFrame(const PoolFrame&) = delete;
  PoolFrame& operator=(const PoolFrame&) = delete;

  /// Replaces the buffer by one of this size, with undefined content.
  [[nodiscard]] bool Allocate(uint32_t width, uint32_t height);
  void Release();

  [[nodiscard]] bool allocated() const { return frame_.vir_addr != nullptr; }
  [[nodiscard]] _HD_VIDEO_FRAME* get() { return &frame_; }
  [[nodiscard]] const _HD_VIDEO_FRAME* get() const { return &frame_; }
  /// The luma plane; the chroma plane follows it.
  [[nodiscard]] uint8_t* pixels() const { return frame_.vir_addr; }

 private:
  _HD_VIDEO_FRAME frame_{};
};

}  // namespace qm
