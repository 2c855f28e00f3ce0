/* A host written in C links against the installed libraries and takes a frame from the pool, stamps
 * it with the platform's clock and registers a network. Exit status 0 when each of these works. */

#include <stddef.h>
#include <string.h>

#include "adas/forward_images.h"
#include "adas/service.h"
#include "platform/c_api.h"

static int32_t Answer(void* context, const uint8_t* nv12, int32_t width, int32_t height,
                      int16_t* const* layers, int32_t count) {
  (void)context, (void)nv12, (void)width, (void)height, (void)count;
  layers[0][0] = 1;
  return 1;
}

int ASI_OnEventInd(void* context, uint32_t tick_ms, const ASI_AlarmEvent* event) {
  (void)context, (void)tick_ms, (void)event;
  return 0;
}

int main(void) {
  _HD_VIDEO_FRAME frame;
  memset(&frame, 0, sizeof frame);
  frame.sign = HD_VIDEO_FRAME_SIGN;
  frame.pxlfmt = HD_VIDEO_PXLFMT_YUV420;
  frame.width = frame.loff[0] = frame.loff[1] = 64;
  frame.height = 32;
  const uint32_t size = hd_common_mem_calc_buf_size(&frame);
  frame.blk = hd_common_mem_get_block(HD_COMMON_MEM_USER_POOL, size, 0);
  if (size != 64 * 32 * 3 / 2 || frame.blk == HD_COMMON_MEM_VB_INVALID_BLK) return 1;
  frame.phy_addr[0] = hd_common_mem_blk2pa(frame.blk);
  frame.vir_addr = hd_common_mem_mmap(HD_COMMON_MEM_MEM_TYPE_CACHE, frame.phy_addr[0], size);
  if (frame.vir_addr == NULL) return 2;
  frame.timestamp = get_tick_us64();
  if (frame.timestamp == 0 || get_tick_us64() < frame.timestamp) return 3;
  if (hd_common_mem_munmap(frame.vir_addr, size) != HD_OK) return 4;
  if (hd_common_mem_release_block(frame.blk) != HD_OK) return 5;

  const ZQ_NETWORK_LAYER layer = {"out", 1, 1, 1, 1.0f};
  if (zq_register_network("c_host", &layer, 1, Answer, NULL) != HD_OK) return 6;
  QmUpDateImage(NULL);
  return 0;
}
