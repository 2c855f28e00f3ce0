/* The descriptor of a camera frame. Its pixels lie in a block of the platform's frame pool. */

#pragma once

#include <stdint.h>

#include "adas/export.h"

#define HD_VIDEO_FRAME_SIGN 0x4D524656u           /* "VFRM" */
#define HD_VIDEO_PXLFMT_YUV420 0x520C0420u        /* NV12: luma, then interleaved U and V */
#define HD_VIDEO_PXLFMT_RGB888_PLANAR 0x21180888u /* three bytes a pixel */

typedef struct _HD_VIDEO_FRAME {
  uint32_t sign; /* HD_VIDEO_FRAME_SIGN */
  uint32_t ddr_id;
  uint32_t pxlfmt;
  uint32_t width;
  uint32_t height;
  int32_t blk;          /* pool block id; 0 for none */
  uint64_t count;       /* frame index, rising */
  uint64_t timestamp;   /* microseconds on the platform's clock */
  uint32_t loff[3];     /* bytes from one row of a plane to the next */
  uint32_t phy_addr[3]; /* [0]: the luma plane; chroma follows it directly */
  uint8_t* vir_addr;    /* where the CPU reads the luma plane */
} _HD_VIDEO_FRAME;
ADAS_ASSERT_SIZE(_HD_VIDEO_FRAME, 72);
