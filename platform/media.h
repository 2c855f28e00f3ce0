// The frame pool (platform/pool.h), the 2-D engine and the video-processing unit. Any thread.
// Unless stated, a call returns HD_OK or a negative code. C++ only.

#pragma once

#include <cstdint>

#include "adas/export.h"
#include "adas/video_frame.h"
#include "platform/pool.h"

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
