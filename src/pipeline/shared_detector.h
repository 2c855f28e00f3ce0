#pragma once

#include <mutex>

#include "adas/layer_types.h"
#include "src/detect/object_detect_process.h"
#include "src/pipeline/channel_table.h"

namespace qm::pipeline {

/// A detection stage that several channels may use, since the engine has only 16 network ids. It
/// stays loaded until the last of them stops. Any thread.
class SharedDetector {
 public:
  /// The first user loads the networks of its channel. False, with no user added, on failure.
  [[nodiscard]] bool Acquire(const ChannelInfo& info, const _ObjectEventDetectConfig& config);
  void Release();

  /// Runs `work(detector)` while nobody else does, and returns its result.
  template <typename Work>
  auto Run(Work work) {
    const std::lock_guard lock(mutex_);
    return work(detector_);
  }

  /// For the detector's switches and calibration calls only, which need no lock.
  [[nodiscard]] detect::QmObjectDetectProcess& settings() { return detector_; }

 private:
  std::mutex mutex_;
  int users_ = 0;
  detect::QmObjectDetectProcess detector_;
};

}  // namespace qm::pipeline
