/* What a host written in C calls of the platform: the frame pool, the clock that stamps frames,
 * and the registration of the software engine's networks. It needs C11. platform/pool.h is C too,
 * and so are the headers of include/adas/ but those marked for C++ alone; every other platform
 * header, platform/clock.h and platform/networks.h among them, is a C++ header. Any thread. */

#pragma once

#include <stdint.h>

#include "adas/export.h"
#include "adas/video_frame.h"
#include "platform/pool.h"

ADAS_BEGIN_C

/* The platform's clock in microseconds, the one of a frame's `timestamp`: CLOCK_MONOTONIC, which
 * counts from the machine's start and never goes back, unless a desk host has taken the clock over
 * (platform/clock_control.h). C++ calls zq::osal::get_tick_us64 of platform/clock.h. */
ADAS_API uint64_t get_tick_us64(void);

/* One output layer of a network: planar, channel by channel and row by row, where a value stands
 * for the int16 times `scale`. */
typedef struct ZQ_NETWORK_LAYER {
  const char* name; /* copied */
  int32_t channels, height, width;
  float scale;
} ZQ_NETWORK_LAYER;

/* Fills the layers from an NV12 picture of the network's input size: `nv12` holds
 * width x height x 3 / 2 bytes, rows without padding, the chroma plane behind the luma. `layers[i]`
 * holds channels x height x width values of the i-th layer given at the registration, and still
 * holds the previous run's. Nonzero on success; 0 fails the run. Called on the channel's worker. */
typedef int32_t (*ZQ_NETWORK_RUN)(void* context, const uint8_t* nv12, int32_t width, int32_t height,
                                  int16_t* const* layers, int32_t layer_count);

#define ZQ_NETWORK_MAX_LAYERS 32
#define ZQ_NETWORK_MAX_LAYER_VALUES (1 << 24)

/* Registers `run` under `name` for the model loads after it (platform/networks.h says more), in
 * place of a network of the same name. `context` is handed to each run and must outlive them.
 * HD_ERR_PARAM, and nothing registered, for a null name, layer list, layer name or run, a count
 * outside 1 to ZQ_NETWORK_MAX_LAYERS, and a layer whose sizes are not positive, whose values
 * exceed ZQ_NETWORK_MAX_LAYER_VALUES or whose scale is no finite number above 0. */
ADAS_API HD_RESULT zq_register_network(const char* name, const ZQ_NETWORK_LAYER* layers,
                                       int32_t layer_count, ZQ_NETWORK_RUN run, void* context);

ADAS_END_C
