#pragma once

#include <array>
#include <mutex>

#include "src/pipeline/channel.h"
#include "src/pipeline/shared_detector.h"
#include "src/pipeline/surround_view.h"

namespace qm::pipeline {

/// All channels and detectors, and the engines they run on. Any thread may start and stop, except
/// a channel's worker, which cannot wait for itself. Results are 0 or -1.
class Layer {
 public:
  /// The one layer of the process. Its channels are stopped before the library is unloaded.
  [[nodiscard]] static Layer& Instance();

  Layer();

  /// Starts every channel of `flags` that can start; -1 when one of them could not.
  int Start(const _ObjectEventDetectConfig& config, uint32_t flags);
  /// The running channels, bit (1 << channel) each. Waits for no start or stop, so a channel's
  /// callback may ask too.
  [[nodiscard]] uint32_t RunningMask() const;
  int StopChannel(int number);
  /// Does nothing while a channel runs.
  int ReleaseEngines();

  /// `number` is 0 to 20.
  [[nodiscard]] Channel& channel(int number) { return channels_[number]; }
  [[nodiscard]] std::array<SharedDetector, DATA_CHANNEL_COUNT>& detectors() { return detectors_; }
  [[nodiscard]] SurroundView& surround_view() { return surround_view_; }

 private:
  bool SetUp();
  SharedDetector& DetectorFor(const ChannelInfo& info);
  [[nodiscard]] int RunningChannels() const;

  std::mutex mutex_;  // One start or stop at a time.
  bool set_up_ = false;
  std::array<SharedDetector, DATA_CHANNEL_COUNT> detectors_;
  std::array<Channel, DATA_CHANNEL_COUNT> channels_;
  SurroundView surround_view_;
};

}  // namespace qm::pipeline
