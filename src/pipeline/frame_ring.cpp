#include "src/pipeline/frame_ring.h"

namespace qm::pipeline {

bool _DetectImageDataBufQueue::Allocate(FrameSize size) {
  write_index_ = read_index_ = filled_ = 0;
  for (_InputDataBufInfo& slot : slots_) {
    if (!slot.frame.Allocate(size.width, size.height)) return false;
  }
  return true;
}

void _DetectImageDataBufQueue::Release() {
  for (_InputDataBufInfo& slot : slots_) slot.frame.Release();
}

_InputDataBufInfo* _DetectImageDataBufQueue::GetDetectImageDataBuf() {
  return filled_ < kSlots ? &slots_[write_index_] : nullptr;
}

void _DetectImageDataBufQueue::EnqueueDetectImageDataBuf() {
  write_index_ = (write_index_ + 1) % kSlots;
  ++filled_;
}

_InputDataBufInfo* _DetectImageDataBufQueue::DequeueDetectImageDataBuf() {
  return filled_ > 0 ? &slots_[read_index_] : nullptr;
}

void _DetectImageDataBufQueue::FreeDetectImageDataBufQueue() {
  read_index_ = (read_index_ + 1) % kSlots;
  --filled_;
}

}  // namespace qm::pipeline
