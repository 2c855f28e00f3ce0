#include "src/detect/network/engine_memory.h"

#include "src/common/print.h"

namespace qm::detect {

bool _MEM_PARM::QmAllocCnnMemory(uint32_t size, Use use) {
  QmReleaseCnnMemory();
  const bool for_model = use == Use::kModel;

  block_ = hd_common_mem_get_block(HD_COMMON_MEM_CNN_POOL, size, 0);
  if (block_ == HD_COMMON_MEM_VB_INVALID_BLK) {
    for_model ? QM_PRINT("hd_common_mem_get_block fail total_mem_size=%d\r\n", size)
              : QM_PRINT("hd_common_mem_get_block ai_io_buf fail\r\n");
    return false;
  }

  const uint32_t physical = hd_common_mem_blk2pa(block_);
  if (physical == 0) {
    for_model ? QM_PRINT("not get buffer, pa=0x%08x\r\n", physical)
              : QM_PRINT("hd_common_mem_blk2pa ai_io_buf fail\r\n");
    QmReleaseCnnMemory();
    return false;
  }

  void* mapped = hd_common_mem_mmap(HD_COMMON_MEM_MEM_TYPE_NONCACHE, physical, size);
  if (mapped == nullptr) {
    if (!for_model) QM_PRINT("hd_common_mem_mmap ai_io_buf fail\r\n");
    QmReleaseCnnMemory();
    return false;
  }
  memory_ = {physical, mapped, size};
  return true;
}

void _MEM_PARM::QmReleaseCnnMemory() {
  if (memory_.va != nullptr) {
    QM_PRINT("before hd_common_mem_munmap\n");
    if (hd_common_mem_munmap(memory_.va, memory_.size) == HD_OK) {
      QM_PRINT("after hd_common_mem_munmap\n");
    } else {
      QM_PRINT("mem_uninit : hd_common_mem_munmap fail.\r\n");
    }
  }
  if (block_ != HD_COMMON_MEM_VB_INVALID_BLK && hd_common_mem_release_block(block_) != HD_OK) {
    QM_PRINT("mem_uninit : hd_common_mem_release_block fail.\r\n");
  }
  memory_ = {};
  block_ = HD_COMMON_MEM_VB_INVALID_BLK;
}

}  // namespace qm::detect
