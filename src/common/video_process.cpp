/*
 * Obtains image buffers from the platform's common memory and crops, scales, copies and converts
 * the frames in them. A buffer is built up in a fixed order, block, physical address, then
 * mapping, and is taken down in reverse. Scaling by the graphics engine uses the physical address,
 * while the copies and the sign resize use the mapped one. Only conversion needs the path that
 * QmVideoProcessInit opens.
 */
#include "src/common/video_process.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/media.h"
#include "src/common/bilinear_resize.h"
#include "src/common/print.h"

namespace qm {
namespace {

constexpr uint8_t kNeutralChroma = 128;

int Fail(const char* message) {
  QM_PRINT("%s", message);
  return -1;
}

int Width(const _HD_VIDEO_FRAME& frame) { return static_cast<int>(frame.width); }
int Height(const _HD_VIDEO_FRAME& frame) { return static_cast<int>(frame.height); }
// Doubles as the offset of the chroma plane, as rows are taken to be exactly the frame's width in
// bytes, without padding.
uint32_t LumaBytes(const _HD_VIDEO_FRAME& frame) { return frame.width * frame.height; }

bool HasPixels(const _HD_VIDEO_FRAME* frame) {
  return frame != nullptr && frame->vir_addr != nullptr;
}

// The sums are made in 64 bits: an x and a width of 2,000,000,000 each add up to 4,000,000,000 and
// are refused, where an int would overflow.
bool Contains(const _HD_VIDEO_FRAME& frame, const _QM_RECT& window) {
  return window.x >= 0 && window.y >= 0 && window.width > 0 && window.height > 0 &&
         int64_t{window.x} + window.width <= frame.width &&
         int64_t{window.y} + window.height <= frame.height;
}

// The block's handle is cleared only after a successful release, so that a failed one can be tried
// again.
int ReleaseBlock(_HD_VIDEO_FRAME* frame) {
  if (hd_common_mem_release_block(frame->blk) != HD_OK) {
    return Fail("hd_common_mem_release_block fail\n");
  }
  frame->blk = 0;
  frame->phy_addr[0] = 0;
  return 0;
}

// Reads only the width and height from the frame and blanks the rest, so a buffer that the frame
// still holds must be released first or its handle is lost. A later step that fails gives the
// block back.
int ObtainBuffer(_HD_VIDEO_FRAME* frame, uint32_t pixel_format) {
  if (frame == nullptr) return -1;
  _HD_VIDEO_FRAME blank{};
  blank.sign = HD_VIDEO_FRAME_SIGN;
  blank.pxlfmt = pixel_format;
  blank.width = frame->width;
  blank.height = frame->height;
  *frame = blank;

  const uint32_t size = hd_common_mem_calc_buf_size(frame);
  QM_PRINT("raw_frame_size=%d\n", size);
  const HD_COMMON_MEM_VB_BLK block = hd_common_mem_get_block(HD_COMMON_MEM_USER_POOL, size, 0);
  if (block == HD_COMMON_MEM_VB_INVALID_BLK) return Fail("hd_common_mem_get_block fail\r\n");
  frame->blk = block;

  frame->phy_addr[0] = hd_common_mem_blk2pa(block);
  if (frame->phy_addr[0] == 0) {
    if (ReleaseBlock(frame) == 0) QM_PRINT("hd_common_mem_blk2pa fail, blk = %#x\r\n", block);
    return -1;
  }

  frame->vir_addr = static_cast<uint8_t*>(
      hd_common_mem_mmap(HD_COMMON_MEM_MEM_TYPE_CACHE, frame->phy_addr[0], size));
  if (frame->vir_addr == nullptr) {
    ReleaseBlock(frame);
    return Fail("hd_common_mem_mmap fail\n");
  }
  return 0;
}

// Describes the frame as YUV420 whatever its own format field says, with the chroma straight after
// the luma: for 1280 x 720 it starts 921,600 bytes in.
HD_GFX_IMG_BUF EngineImage(const _HD_VIDEO_FRAME& frame) {
  return {{frame.width, frame.height},
          HD_VIDEO_PXLFMT_YUV420,
          {frame.phy_addr[0], frame.phy_addr[0] + LumaBytes(frame)},
          {frame.width, frame.width}};
}

// The source rows are packed, so `width` is their stride too. Only the destination has one of its
// own.
void CopyRows(const uint8_t* src, uint8_t* dst, int width, int rows, int dst_stride) {
  for (int row = 0; row < rows; ++row) {
    std::memcpy(dst + row * dst_stride, src + row * width, static_cast<size_t>(width));
  }
}

}  // namespace

int QmVideoProcess::QmGetFrameBlkInfo(_HD_VIDEO_FRAME* frame) {
  return ObtainBuffer(frame, HD_VIDEO_PXLFMT_YUV420);
}

// The second argument only selects this overload: the buffer is planar RGB whatever its value.
int QmVideoProcess::QmGetFrameBlkInfo(_HD_VIDEO_FRAME* frame, uint32_t /*pixel_format*/) {
  if (ObtainBuffer(frame, HD_VIDEO_PXLFMT_RGB888_PLANAR) != 0) return -1;
  // Set after the buffer is obtained, since obtaining it blanks the frame.
  std::fill(std::begin(frame->loff), std::end(frame->loff), frame->width);
  return 0;
}

int QmVideoProcess::QmReleaseFrameBlkInfo(_HD_VIDEO_FRAME* frame) {
  if (frame == nullptr) return -1;
  // The size is worked out again from the frame, so its dimensions and format must still be those
  // it was obtained with. If unmapping fails, the address and the block are kept for another try.
  if (frame->vir_addr != nullptr &&
      hd_common_mem_munmap(frame->vir_addr, hd_common_mem_calc_buf_size(frame)) != HD_OK) {
    return Fail("hd_common_mem_munmap fail\n");
  }
  frame->vir_addr = nullptr;
  return frame->blk == 0 ? 0 : ReleaseBlock(frame);
}

int QmVideoProcess::QmResizeImage(const _HD_VIDEO_FRAME* src, _HD_VIDEO_FRAME* dst) {
  return src == nullptr ? -1 : QmCropImage(src, dst, 0, 0, Width(*src), Height(*src));
}

int QmVideoProcess::QmCropImage(const _HD_VIDEO_FRAME* src, _HD_VIDEO_FRAME* dst, int x, int y) {
  // The window has the destination's size, so the pixels are taken one to one, without scaling.
  return dst == nullptr ? -1 : QmCropImage(src, dst, x, y, Width(*dst), Height(*dst));
}

// Stretches the window over the whole destination, without keeping its proportions. The engine is
// not called for a window that leaves the source; that fails like an engine error, and the
// destination keeps its count and timestamp.
int QmVideoProcess::QmCropImage(const _HD_VIDEO_FRAME* src, _HD_VIDEO_FRAME* dst, int x, int y,
                                int width, int height) {
  if (src == nullptr || dst == nullptr) return -1;
  const HD_GFX_SCALE request = {EngineImage(*src),
                                EngineImage(*dst),
                                {x, y, width, height},
                                {0, 0, Width(*dst), Height(*dst)}};
  const HD_RESULT result =
      Contains(*src, {x, y, width, height}) ? hd_gfx_scale(&request) : HD_ERR_PARAM;
  if (result != HD_OK) {
    QM_PRINT("hd_gfx_scale fail=%d\n", result);
    return -1;
  }
  dst->count = src->count;
  dst->timestamp = src->timestamp;
  return 0;
}

int QmVideoProcess::QmCopyRegionImage(const _HD_VIDEO_FRAME* src, _HD_VIDEO_FRAME* dst, int x,
                                      int y) {
  if (!HasPixels(src) || !HasPixels(dst)) return -1;
  const int width = Width(*src);
  const int height = Height(*src);
  const int stride = Width(*dst);
  if (!Contains(*dst, {x, y, width, height})) return -1;

  CopyRows(src->vir_addr, dst->vir_addr + y * stride + x, width, height, stride);
  // Chroma has half the rows, but its two samples are interleaved, so a row has as many bytes as a
  // luma row: y is halved and x is not. At x 100, y 50 in a 1280 x 720 destination it starts at
  // 921,600 + 25 * 1280 + 100 = 953,700.
  CopyRows(src->vir_addr + LumaBytes(*src), dst->vir_addr + LumaBytes(*dst) + y / 2 * stride + x,
           width, height / 2, stride);
  return 0;
}

int QmVideoProcess::QmSetImageData(_HD_VIDEO_FRAME* frame) {
  if (!HasPixels(frame)) return -1;
  // Only the chroma is overwritten, which turns the picture grey and leaves its brightness as it
  // was.
  std::memset(frame->vir_addr + LumaBytes(*frame), kNeutralChroma, LumaBytes(*frame) / 2);
  return 0;
}

int QmVideoProcess::QmCopyImageAndResizeTsr(const _HD_VIDEO_FRAME* src, _HD_VIDEO_FRAME* dst,
                                            _QM_RECT window) {
  // Interpolation needs two chroma samples each way.
  constexpr int kMinSide = 4;
  // Rounded down to even numbers so that the window starts and ends on whole chroma samples: 101,
  // 51, 33, 21 becomes 100, 50, 32, 20. The checks below must see the rounded window, as a side of
  // 5 passes as 4 but a side of 3 becomes 2 and is refused.
  window = {window.x & ~1, window.y & ~1, window.width & ~1, window.height & ~1};
  if (!HasPixels(src) || !HasPixels(dst) || window.width < kMinSide || window.height < kMinSide ||
      !Contains(*src, window)) {
    return -1;
  }
  resize_tsr_bilinear_yuv420sp(src->vir_addr, window.x, window.y, window.width, window.height,
                               Height(*src), Width(*src), dst->vir_addr, Width(*dst), Height(*dst),
                               Width(*dst));
  return 0;
}

int QmVideoProcess::QmDrawRect(const _HD_VIDEO_FRAME* frame, const _QM_RECT* rect) {
  return frame == nullptr || rect == nullptr ? -1 : 0;
}

int QmVideoProcess::QmVideoProcessInit(int device) {
  constexpr int kLastDevice = 16;
  constexpr uint32_t kFirstInput = 0x24300100;
  constexpr uint32_t kFirstOutput = 0x24300001;
  // A path that is already open is kept, even when another device is asked for.
  if (path_ != 0 || device < 0 || device > kLastDevice) return 0;
  // The device number is added from bit 16 up: device 2 opens input 0x24320100 and output
  // 0x24320001.
  const uint32_t offset = static_cast<uint32_t>(device) << 16;
  if (hd_videoproc_open(kFirstInput + offset, kFirstOutput + offset, &path_) != HD_OK) {
    return Fail("hd_videoproc_open fail\n");
  }
  return 0;
}

int QmVideoProcess::QmVideoProcessUnInit() {
  // After a failed close the path is kept, so that closing can be tried again.
  if (path_ != 0 && hd_videoproc_close(path_) != HD_OK) return Fail("hd_videoproc_close fail\n");
  path_ = 0;
  return 0;
}

int QmVideoProcess::QmConvertImage(_HD_VIDEO_FRAME* src, _HD_VIDEO_FRAME* dst) const {
  constexpr int32_t kTimeoutMs = 500;
  if (src == nullptr || dst == nullptr) return -1;

  // The crop starts at the source's top left corner and takes its size from the destination, the
  // width rounded down to a multiple of 8 and the height to an even number: 1285 x 723 gives 1280
  // x 722. The output window below keeps the full size.
  const HD_VIDEOPROC_CROP crop = {{src->width, src->height},
                                  {0, 0, Width(*dst) & ~7, Height(*dst) & ~1}};
  if (hd_videoproc_set(path_, HD_VIDEOPROC_PARAM_IN_CROP, &crop) != HD_OK) {
    return Fail("hd_videoproc_set in crop fail\n");
  }
  const HD_VIDEOPROC_OUT out = {
      {dst->width, dst->height}, dst->pxlfmt, {0, 0, Width(*dst), Height(*dst)}};
  if (hd_videoproc_set(path_, HD_VIDEOPROC_PARAM_OUT, &out) != HD_OK) {
    return Fail("hd_videoproc_set out fail\n");
  }
  // Crop and output are set before the frame goes in. Push and pull each have their own timeout,
  // so a call may wait for about a second in all.
  if (hd_videoproc_push_in_buf(path_, src, dst, kTimeoutMs) != HD_OK) {
    return Fail("hd_videoproc_push_in_buf fail\n");
  }
  if (hd_videoproc_pull_out_buf(path_, dst, kTimeoutMs) != HD_OK) {
    return Fail("hd_videoproc_pull_out_buf fail\n");
  }
  return 0;
}

bool PoolFrame::Allocate(uint32_t width, uint32_t height) {
  // The old buffer goes first, since obtaining a new one blanks the frame and with it the only
  // handle to the old block.
  Release();
  frame_.width = width;
  frame_.height = height;
  return QmVideoProcess::QmGetFrameBlkInfo(&frame_) == 0;
}

void PoolFrame::Release() {
  QmVideoProcess::QmReleaseFrameBlkInfo(&frame_);
  // With the address and block cleared, a second release finds nothing to free.
  frame_ = {};
}

}  // namespace qm
