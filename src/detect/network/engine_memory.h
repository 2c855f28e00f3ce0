#pragma once

#include <cstdint>

#include "platform/ai_engine.h"

namespace qm::detect {

/// Owns one mapped block of the AI engine's memory pool.
class _MEM_PARM {
 public:
  /// A model's block and a work buffer report their failures in different words.
  enum class Use { kModel, kWorkBuffer };

  _MEM_PARM() = default;
  ~_MEM_PARM() { QmReleaseCnnMemory(); }
  _MEM_PARM(const _MEM_PARM&) = delete;
  _MEM_PARM& operator=(const _MEM_PARM&) = delete;

  /// Replaces the block. False, holding nothing, on failure.
  [[nodiscard]] bool QmAllocCnnMemory(uint32_t size, Use use);
  void QmReleaseCnnMemory();

  [[nodiscard]] const VENDOR_AI_NET_MEM& memory() const { return memory_; }

 private:
  VENDOR_AI_NET_MEM memory_{};
  HD_COMMON_MEM_VB_BLK block_ = HD_COMMON_MEM_VB_INVALID_BLK;
};

}  // namespace qm::detect
