// The frame pool, the 2-D engine and the video-processing unit. Any thread. Unless stated, a call
// returns HD_OK or a negative code.

#pragma once

#include <cstdint>

#include "adas/export.h"
#include "adas/video_frame.h"

enum HD_RESULT : int32_t { HD_OK = 0, HD_ERR_NG = -1, HD_ERR_PARAM = -2, HD_ERR_STATE = -3 };

using HD_COMMON_MEM_VB_BLK = int32_t;
inline constexpr HD_COMMON_MEM_VB_BLK HD_COMMON_MEM_VB_INVALID_BLK = -1;

enum : uint32_t { HD_COMMON_MEM_USER_POOL = 37, HD_COMMON_MEM_CNN_POOL = 106 };
enum : uint32_t { HD_COMMON_MEM_MEM_TYPE_NONCACHE = 0, HD_COMMON_MEM_MEM_TYPE_CACHE = 1 };

struct HD_DIM {
  uint32_t w, h;
};

struct HD_IRECT {
  int32_t x, y, w, h;
};

/// An NV12 image in the pool: [0] is its luma plane, [1] its chroma plane.
struct HD_GFX_IMG_BUF {
  HD_DIM dim;
  uint32_t format;
  uint32_t p_phy_addr[2];
  uint32_t lineoffset[2];
};

struct HD_GFX_SCALE {
  HD_GFX_IMG_BUF src_img, dst_img;
  HD_IRECT src_region, dst_region;
};

using HD_PATH_ID = uint32_t;

enum : uint32_t { HD_VIDEOPROC_PARAM_IN_CROP = 7, HD_VIDEOPROC_PARAM_OUT = 9 };

struct HD_VIDEOPROC_CROP {
  HD_DIM coord;  // the source's size
  HD_IRECT rect;
};

struct HD_VIDEOPROC_OUT {
  HD_DIM dim;
  uint32_t pxlfmt;
  HD_IRECT rect;
};

extern "C" {

/// Bytes of a frame of that width, height and pixel format; 0 when they make none.
ADAS_API uint32_t hd_common_mem_calc_buf_size(const _HD_VIDEO_FRAME* frame);
/// A zero-filled block. Its id is never 0; HD_COMMON_MEM_VB_INVALID_BLK on failure.
ADAS_API HD_COMMON_MEM_VB_BLK hd_common_mem_get_block(uint32_t pool, uint32_t size, uint32_t ddr);
/// The block's physical address, to which offsets may be added; 0 for an unknown block.
ADAS_API uint32_t hd_common_mem_blk2pa(HD_COMMON_MEM_VB_BLK block);
/// Null unless the range lies inside one block.
ADAS_API void* hd_common_mem_mmap(uint32_t type, uint32_t phy_addr, uint32_t size);
/// HD_ERR_PARAM for a null address.
ADAS_API HD_RESULT hd_common_mem_munmap(void* address, uint32_t size);
/// HD_ERR_PARAM for a block that is not held.
ADAS_API HD_RESULT hd_common_mem_release_block(HD_COMMON_MEM_VB_BLK block);
/// HD_ERR_PARAM for a null address.
ADAS_API HD_RESULT hd_common_mem_flush_cache(const void* address, uint32_t size);

ADAS_API HD_RESULT hd_gfx_init();
ADAS_API HD_RESULT hd_gfx_uninit();
/// Bilinear, and exact at equal size. A region outside its image, or an image outside its block,
/// is an error. Chroma starts at the pair that holds the region's first pixel.
ADAS_API HD_RESULT hd_gfx_scale(const HD_GFX_SCALE* request);

ADAS_API HD_RESULT hd_videoproc_open(uint32_t in_id, uint32_t out_id, HD_PATH_ID* path);
/// `value` is the record that belongs to `param`.
ADAS_API HD_RESULT hd_videoproc_set(HD_PATH_ID path, uint32_t param, const void* value);
/// Scales the input crop of `in` to the output size in `out`, both NV12.
ADAS_API HD_RESULT hd_videoproc_push_in_buf(HD_PATH_ID path, const _HD_VIDEO_FRAME* in,
                                            const _HD_VIDEO_FRAME* out, int32_t wait_ms);
/// Describes the frame that the last push wrote, with its source's count and time stamp.
ADAS_API HD_RESULT hd_videoproc_pull_out_buf(HD_PATH_ID path, _HD_VIDEO_FRAME* out,
                                             int32_t wait_ms);
ADAS_API HD_RESULT hd_videoproc_close(HD_PATH_ID path);
}
