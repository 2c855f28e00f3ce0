/*
 * Starts and stops the vendor AI engine and hands out the ids that networks run under, with one
 * mutex over the running flag and the id set. A start goes through three steps in a fixed order,
 * engine, versions, id states, and the first that fails ends it with -1. Taking and freeing ids
 * works on the bitset alone and makes no call to the engine.
 */
#include "src/common/engine_slots.h"

#include <bitset>
#include <mutex>

#include "platform/ai_engine.h"
#include "src/common/print.h"

namespace qm {
namespace {

struct EngineState {
  std::mutex mutex;
  bool g_bCnnMemoryAlloc = false;       // The engine runs.
  std::bitset<kCnnNetSlots> g_nNet_id;  // Set: taken.
};

EngineState g_engine;

// The format needs exactly one integer conversion, because the result code is its only argument.
// It is printed only on failure.
bool Succeeded(HD_RESULT result, const char* failure_format) {
  if (result != HD_OK) QM_PRINT(failure_format, result);
  return result == HD_OK;
}

bool StartEngine() {
  QM_PRINT("before hd_common_sysconfig\n");
  QM_PRINT("after hd_common_sysconfig\n");
  if (!Succeeded(vendor_common_clear_pool_blk(HD_COMMON_MEM_CNN_POOL, 0),
                 "vendor_common_clear_pool_blk fail=%d\n")) {
    return false;
  }

  QM_PRINT("before VENDOR_AI_CFG_PLUGIN_ENGINE\n");
  // Both settings are made before vendor_ai_init, so keep them ahead of it.
  vendor_ai_cfg_set(VENDOR_AI_CFG_PLUGIN_ENGINE, vendor_ai_cpu1_get_engine());
  QM_PRINT("after VENDOR_AI_CFG_PLUGIN_ENGINE\n");
  QM_PRINT("before VENDOR_AI_CFG_PROC_SCHD\n");
  const uint32_t scheduling = 0;
  vendor_ai_cfg_set(VENDOR_AI_CFG_PROC_SCHD, &scheduling);
  QM_PRINT("after VENDOR_AI_CFG_PROC_SCHD\n");

  return Succeeded(vendor_ai_init(), "vendor_ai_init fail=%d\r\n");
}

bool ReportVersions() {
  VENDOR_AI_CFG_VERSION version{};
  if (!Succeeded(vendor_ai_cfg_get(VENDOR_AI_CFG_IMPL_VERSION, &version),
                 "get vendor ai sdk fail=%d\n")) {
    return false;
  }
  QM_PRINT("vendor ai sdk:\r\n");
  QM_PRINT("    vendor_ai version:= %s\n", version.vendor_ai);
  QM_PRINT("    flow_ai   version:= %s\n", version.flow_ai);
  QM_PRINT("    drv_ai    version:= %s\n", version.drv_ai);
  return true;
}

bool ReportIdStates() {
  uint32_t id_count = 0;
  if (!Succeeded(vendor_ai_cfg_get(VENDOR_AI_CFG_PROC_COUNT, &id_count),
                 "get max proc_id number fail=%d\n")) {
    return false;
  }
  QM_PRINT("proc_max_count = %d\n", id_count);
  QM_PRINT("all proc_id status: ");
  for (uint32_t id = 0; id < id_count; ++id) {
    uint32_t state = 0;
    vendor_ai_net_get(id, VENDOR_AI_NET_PARAM_STATE, &state);
    QM_PRINT("%d ", state);
  }
  QM_PRINT("\r\n");
  return true;
}

}  // namespace

int QmCnnInit() {
  const std::lock_guard lock(g_engine.mutex);
  // A repeated call leaves the ids that networks hold as they are; only a real start frees them. A
  // caller that waited for the lock during another's start ends here too.
  if (g_engine.g_bCnnMemoryAlloc) return 0;
  if (!StartEngine() || !ReportVersions() || !ReportIdStates()) return -1;
  // Set only after all three steps, so a failed start is tried again by the next call.
  g_engine.g_bCnnMemoryAlloc = true;
  g_engine.g_nNet_id.reset();
  return 0;
}

int QmUnInitCnn() {
  const std::lock_guard lock(g_engine.mutex);
  vendor_ai_uninit();
  g_engine.g_bCnnMemoryAlloc = false;
  g_engine.g_nNet_id.reset();
  return 0;
}

int GetCnnNetID() {
  const std::lock_guard lock(g_engine.mutex);
  for (int id = 0; id < kCnnNetSlots; ++id) {
    if (!g_engine.g_nNet_id[id]) {
      // Found and marked under one lock, so two threads cannot get the same id. With 0, 1 and 3
      // taken, the result is 2.
      g_engine.g_nNet_id.set(id);
      return id;
    }
  }
  return -1;
}

int ClearCnnNetID(int id) {
  const std::lock_guard lock(g_engine.mutex);
  // At 16 only this line acts, as the range below ends at 15. A -1 from a failed GetCnnNetID
  // passes both tests and frees nothing.
  if (id == kCnnNetSlots) g_engine.g_nNet_id.reset();
  if (id >= 0 && id < kCnnNetSlots) g_engine.g_nNet_id.reset(id);
  return 0;
}

}  // namespace qm
