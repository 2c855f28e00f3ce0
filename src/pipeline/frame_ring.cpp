/*
 * Runs a two-slot ring in which, between Allocate and Release, the intake moves only nWriteIndex
 * and the worker only nReadIndex, while the atomic nSize tells each side whether it has a slot to
 * use.
 */
#include "src/pipeline/frame_ring.h"

namespace qm::pipeline {

bool _DetectImageDataBufQueue::Allocate(FrameSize size) {
  nWriteIndex = nReadIndex = nSize = 0;
  for (_InputDataBufInfo& slot : slots_) {
    if (!slot.frame.Allocate(size.width, size.height)) return false;
  }
  return true;
}

void _DetectImageDataBufQueue::Release() {
  for (_InputDataBufInfo& slot : slots_) slot.frame.Release();
}

_InputDataBufInfo* _DetectImageDataBufQueue::GetDetectImageDataBuf() {
  return nSize < kSlots ? &slots_[nWriteIndex] : nullptr;
}

void _DetectImageDataBufQueue::EnqueueDetectImageDataBuf() {
  nWriteIndex = (nWriteIndex + 1) % kSlots;
  // Raised last: from here on the worker may read the slot, so it must be filled before.
  ++nSize;
}

_InputDataBufInfo* _DetectImageDataBufQueue::DequeueDetectImageDataBuf() {
  return nSize > 0 ? &slots_[nReadIndex] : nullptr;
}

void _DetectImageDataBufQueue::FreeDetectImageDataBufQueue() {
  nReadIndex = (nReadIndex + 1) % kSlots;
  --nSize;
}

}  // namespace qm::pipeline
