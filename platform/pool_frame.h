// A video frame in a block of the frame pool, owned and released by one object. C++ only.

#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/media.h"

namespace zq::platform {

/// An NV12 frame that owns its pool block: what a host feeds to the library.
class PoolFrame {
 public:
  /// Throws std::bad_alloc when the pool has no room.
  PoolFrame(uint32_t width, uint32_t height) {
    frame_.sign = HD_VIDEO_FRAME_SIGN;
    frame_.pxlfmt = HD_VIDEO_PXLFMT_YUV420;
    frame_.width = frame_.loff[0] = frame_.loff[1] = width;
    frame_.height = height;
    frame_.blk = hd_common_mem_get_block(HD_COMMON_MEM_USER_POOL, size(), 0);
    if (frame_.blk == HD_COMMON_MEM_VB_INVALID_BLK) throw std::bad_alloc();
    frame_.phy_addr[0] = hd_common_mem_blk2pa(frame_.blk);
    frame_.phy_addr[1] = frame_.phy_addr[0] + width * height;
    frame_.vir_addr = static_cast<uint8_t*>(
        hd_common_mem_mmap(HD_COMMON_MEM_MEM_TYPE_CACHE, frame_.phy_addr[0], size()));
  }
  ~PoolFrame() {
    hd_common_mem_munmap(frame_.vir_addr, size());
    hd_common_mem_release_block(frame_.blk);
  }
  PoolFrame(const PoolFrame&) = delete;
  PoolFrame& operator=(const PoolFrame&) = delete;

  _HD_VIDEO_FRAME* get() { return &frame_; }
  _HD_VIDEO_FRAME* operator->() { return &frame_; }
  uint8_t* luma() const { return frame_.vir_addr; }
  uint8_t* chroma() const { return luma() + size_t{frame_.width} * frame_.height; }
  uint32_t size() const { return hd_common_mem_calc_buf_size(&frame_); }

 private:
  _HD_VIDEO_FRAME frame_{};
};

}  // namespace zq::platform
