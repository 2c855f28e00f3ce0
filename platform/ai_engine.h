// The neural engine: 16 processing ids, each of which runs one network. Different ids may be used
// from different threads at once. Every call returns HD_OK or a negative code. C++ only.
//
// A network's life: set CFG_MODEL, open, get and set CFG_WORKBUF, start; then per frame set IN,
// proc, and get each output layer; then stop and close.

#pragma once

#include <cstdint>

#include "adas/export.h"
#include "platform/media.h"

inline constexpr uint32_t VENDOR_AI_MAX_PROC = 16;
inline constexpr uint32_t VENDOR_AI_BUF_SIGN = 0x46554241;  // "ABUF"
inline constexpr uint32_t VENDOR_AI_FMT_INT16 = 0xA1100000;

/// Each id's comment names the record that goes with it.
enum : uint32_t {
  VENDOR_AI_CFG_PLUGIN_ENGINE = 0,  // from vendor_ai_cpu1_get_engine
  VENDOR_AI_CFG_PROC_SCHD = 1,      // uint32_t
  VENDOR_AI_CFG_PROC_COUNT = 2,     // uint32_t
  VENDOR_AI_CFG_IMPL_VERSION = 3,   // VENDOR_AI_CFG_VERSION
};

enum : uint32_t {
  VENDOR_AI_NET_PARAM_STATE = 0,           // uint32_t: 0 closed, 1 open, 2 started
  VENDOR_AI_NET_PARAM_CFG_MODEL = 1,       // VENDOR_AI_NET_MEM
  VENDOR_AI_NET_PARAM_CFG_JOB_OPT = 4,     // VENDOR_AI_NET_CFG_JOB_OPT
  VENDOR_AI_NET_PARAM_CFG_BUF_OPT = 5,     // VENDOR_AI_NET_CFG_BUF_OPT
  VENDOR_AI_NET_PARAM_INFO = 20,           // VENDOR_AI_NET_INFO
  VENDOR_AI_NET_PARAM_OUT_PATH_LIST = 22,  // uint32_t[out_buf_cnt]: each layer's parameter id
  VENDOR_AI_NET_PARAM_CFG_WORKBUF = 41,    // VENDOR_AI_NET_MEM
  VENDOR_AI_NET_PARAM_IN = 0x90000000,     // _VENDOR_AI_BUF
  VENDOR_AI_NET_PARAM_OUT = 0xA0000000,    // _VENDOR_AI_BUF of the first output layer
};

struct VENDOR_AI_CFG_VERSION {
  char vendor_ai[32], flow_ai[32], drv_ai[32];
};

/// Mapped pool memory.
struct VENDOR_AI_NET_MEM {
  uint32_t pa;
  void* va;
  uint32_t size;
};

struct VENDOR_AI_NET_CFG_BUF_OPT {
  int32_t method;
  uint32_t ddr_id;
};

struct VENDOR_AI_NET_CFG_JOB_OPT {
  int32_t method, wait_ms, schedule;
};

struct VENDOR_AI_NET_INFO {
  uint32_t in_buf_cnt, out_buf_cnt;
};

/// An NV12 input image, or an output layer of channel x height x width fixed-point values. A
/// layer's data and name belong to the engine and hold until the id's next run.
struct _VENDOR_AI_BUF {
  uint32_t sign;
  uint32_t pa;
  void* va;
  uint32_t size;  // bytes
  uint32_t fmt;
  uint32_t width, height, channel, batch_num;
  float scale;
  uint32_t line_ofs;
  const char* name;
};

extern "C" {

ADAS_API HD_RESULT vendor_common_clear_pool_blk(uint32_t pool, uint32_t ddr);
ADAS_API void* vendor_ai_cpu1_get_engine();
ADAS_API HD_RESULT vendor_ai_cfg_set(uint32_t cfg, const void* value);
ADAS_API HD_RESULT vendor_ai_cfg_get(uint32_t cfg, void* value);
ADAS_API HD_RESULT vendor_ai_init();
/// Closes whatever is still open.
ADAS_API HD_RESULT vendor_ai_uninit();

ADAS_API HD_RESULT vendor_ai_net_set(uint32_t id, uint32_t param, const void* value);
ADAS_API HD_RESULT vendor_ai_net_get(uint32_t id, uint32_t param, void* value);
ADAS_API HD_RESULT vendor_ai_net_open(uint32_t id);
ADAS_API HD_RESULT vendor_ai_net_start(uint32_t id);
/// Runs the network on the caller's thread.
ADAS_API HD_RESULT vendor_ai_net_proc(uint32_t id);
ADAS_API HD_RESULT vendor_ai_net_stop(uint32_t id);
ADAS_API HD_RESULT vendor_ai_net_close(uint32_t id);

ADAS_API HD_RESULT vendor_ai_cpu_util_fixed2float(const void* data, uint32_t fmt, float* out,
                                                  uint32_t count, float scale);
}
