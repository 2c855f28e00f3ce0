#pragma once

#include <array>
#include <atomic>

#include "adas/layer_types.h"
#include "src/common/video_process.h"
#include "src/pipeline/channel_table.h"

namespace qm::pipeline {

/// One queued frame, already at the channel's size, and the vehicle state that came with it.
struct _InputDataBufInfo {
  PoolFrame frame;
  _CarInfoInput car_info{};
  uint64_t time_us = 0;  ///< The channel's own time of the frame (`FrameClock`).
  /// The speed has already been read through the vehicle's speed model, and is taken as it is.
  bool speed_judged = false;
};

/// Hands frames from one intake thread to one worker without a lock. With two slots the worker has
/// at most one frame waiting, so a slow network costs frames rather than latency.
class _DetectImageDataBufQueue {
 public:
  // Neither side may be active during these two.
  [[nodiscard]] bool Allocate(FrameSize size);
  void Release();

  /// Intake: the slot to fill next, or null when both are in use.
  [[nodiscard]] _InputDataBufInfo* GetDetectImageDataBuf();
  /// Intake: hands that slot to the worker.
  void EnqueueDetectImageDataBuf();

  /// Worker: the oldest filled slot, or null. It stays in use until it is freed.
  [[nodiscard]] _InputDataBufInfo* DequeueDetectImageDataBuf();
  void FreeDetectImageDataBufQueue();

  [[nodiscard]] int size() const { return nSize; }

 private:
  static constexpr int kSlots = 2;

  std::array<_InputDataBufInfo, kSlots> slots_;
  int nWriteIndex = 0;
  int nReadIndex = 0;
  std::atomic<int> nSize{0};
};

}  // namespace qm::pipeline
