/* The frame pool: blocks of memory that the 2-D engine and the AI engine can read, named by
 * physical address. For C and C++ alike. Any thread. Unless stated, a call returns HD_OK or a
 * negative code. */

#pragma once

#include <stdint.h>

#include "adas/export.h"
#include "adas/video_frame.h"

/* The same values in both languages; C++ gives them types of their own. */
#ifdef __cplusplus
enum HD_RESULT : int32_t { HD_OK = 0, HD_ERR_NG = -1, HD_ERR_PARAM = -2, HD_ERR_STATE = -3 };
using HD_COMMON_MEM_VB_BLK = int32_t;
inline constexpr HD_COMMON_MEM_VB_BLK HD_COMMON_MEM_VB_INVALID_BLK = -1;
enum : uint32_t { HD_COMMON_MEM_USER_POOL = 37, HD_COMMON_MEM_CNN_POOL = 106 };
enum : uint32_t { HD_COMMON_MEM_MEM_TYPE_NONCACHE = 0, HD_COMMON_MEM_MEM_TYPE_CACHE = 1 };
#else
typedef int32_t HD_RESULT;
enum { HD_OK = 0, HD_ERR_NG = -1, HD_ERR_PARAM = -2, HD_ERR_STATE = -3 };
typedef int32_t HD_COMMON_MEM_VB_BLK;
#define HD_COMMON_MEM_VB_INVALID_BLK (-1)
enum { HD_COMMON_MEM_USER_POOL = 37, HD_COMMON_MEM_CNN_POOL = 106 };
enum { HD_COMMON_MEM_MEM_TYPE_NONCACHE = 0, HD_COMMON_MEM_MEM_TYPE_CACHE = 1 };
#endif

ADAS_BEGIN_C

/* Bytes of a frame of that width, height and pixel format; 0 when they make none. */
ADAS_API uint32_t hd_common_mem_calc_buf_size(const _HD_VIDEO_FRAME* frame);
/* A zero-filled block. Its id is never 0; HD_COMMON_MEM_VB_INVALID_BLK on failure. */
ADAS_API HD_COMMON_MEM_VB_BLK hd_common_mem_get_block(uint32_t pool, uint32_t size, uint32_t ddr);
/* The block's physical address, to which offsets may be added; 0 for an unknown block. */
ADAS_API uint32_t hd_common_mem_blk2pa(HD_COMMON_MEM_VB_BLK block);
/* Null unless the range lies inside one block. */
ADAS_API void* hd_common_mem_mmap(uint32_t type, uint32_t phy_addr, uint32_t size);
/* HD_ERR_PARAM for a null address. */
ADAS_API HD_RESULT hd_common_mem_munmap(void* address, uint32_t size);
/* HD_ERR_PARAM for a block that is not held. */
ADAS_API HD_RESULT hd_common_mem_release_block(HD_COMMON_MEM_VB_BLK block);
/* HD_ERR_PARAM for a null address. */
ADAS_API HD_RESULT hd_common_mem_flush_cache(const void* address, uint32_t size);

ADAS_END_C
