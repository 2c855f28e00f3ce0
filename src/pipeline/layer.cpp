/*
 * Starts and stops the channels of the one global Layer and sets up the engines they share. Start
 * sets up the engines when needed, works out one mask of channels and then starts them in
 * ascending order; StopChannel ends one, and ReleaseEngines shuts the engines down once none runs.
 * These three take mutex_, so they never overlap, and each refuses a call from a channel's worker
 * thread.
 */
#include "src/pipeline/layer.h"

#include <algorithm>
#include <utility>

#include "platform/media.h"
#include "src/common/device_config.h"
#include "src/common/engine_slots.h"
#include "src/common/print.h"
#include "src/forward/forward_tracking.h"

namespace qm::pipeline {
namespace {

Layer g_layer;

// Made at the first start, so it goes before the statics that the workers use.
void StopAtUnload() {
  static const struct Stopper {
    ~Stopper() {
      for (int number = 0; number < DATA_CHANNEL_COUNT; ++number) g_layer.StopChannel(number);
    }
  } stopper;
}

// The host's helpers of the forward tracking come between two forward frames through their lock.
template <size_t... Number>
std::array<Channel, sizeof...(Number)> MakeChannels(std::index_sequence<Number...> /*numbers*/) {
  return {Channel(static_cast<int>(Number) == DATA_CHANNEL_ADAS ? &forward::ForwardStateMutex()
                                                                : nullptr)...};
}

}  // namespace

Layer& Layer::Instance() { return g_layer; }

Layer::Layer() : channels_(MakeChannels(std::make_index_sequence<DATA_CHANNEL_COUNT>())) {}

int Layer::Start(const _ObjectEventDetectConfig& config, uint32_t flags) {
  // Tested before the lock is taken: a stop holds mutex_ while it waits for the worker, and a
  // worker waiting here for mutex_ would never end.
  if (Channel::OnWorkerThread()) return -1;
  const std::lock_guard lock(mutex_);
  if (!set_up_ && !SetUp()) return -1;
  if ((flags >> DATA_CHANNEL_SURROUND & 1) != 0) surround_view_.Start(config);

  // Complete before the first start, so that the channels started here all get the same mask. With
  // flags 0b101 and channel 1 already running it is 0b111, if the table knows channels 0 and 2.
  uint32_t start_marks = 0;
  for (int number = 0; number < DATA_CHANNEL_COUNT; ++number) {
    const bool asked_for = (flags >> number & 1) != 0 && FindChannelInfo(number) != nullptr;
    if (asked_for || channels_[number].running()) start_marks |= 1u << number;
  }
  // A channel that cannot start (a settings file that no camera has, say) costs only itself.
  bool all_started = true;
  for (int number = 0; number < DATA_CHANNEL_COUNT; ++number) {
    const ChannelInfo* info = FindChannelInfo(number);
    if ((flags >> number & 1) == 0 || info == nullptr || channels_[number].running()) continue;
    if (!channels_[number].Start(*info, config, DetectorFor(*info), start_marks)) {
      QM_PRINT("QmObjectEventDetectInit: channel %d failed\n", number);
      all_started = false;
    }
  }
  if (!all_started) return -1;
  QM_PRINT("QmObjectEventDetectInit ok\n");
  return 0;
}

// Without the start's lock: a stop holds it while it waits for a worker, whose callback may ask.
uint32_t Layer::RunningMask() const {
  uint32_t mask = 0;
  for (int number = 0; number < DATA_CHANNEL_COUNT; ++number) {
    if (channels_[number].running()) mask |= 1u << number;
  }
  return mask;
}

bool Layer::SetUp() {
  StopAtUnload();
  // Failing here leaves set_up_ false, so the next start tries again; a failure of hd_gfx_init is
  // only printed.
  if (QmCnnInit() != 0) return false;
  if (hd_gfx_init() != HD_OK) QM_PRINT("hd_gfx_init fail\n");
  QmSetDeviceInitInfo(nullptr);
  SetDetectThread(0);
  for (Channel& channel : channels_) channel.ResetMarks();
  set_up_ = true;
  return true;
}

SharedDetector& Layer::DetectorFor(const ChannelInfo& info) {
  const int lender = info.detector_lender;
  // Asks whether the lender runs at this moment: one started earlier in the same loop counts,
  // while one that failed or is not up yet does not, and the channel then uses its own detector.
  return detectors_[lender != kOwnDetector && channels_[lender].running() ? lender : info.channel];
}

int Layer::StopChannel(int number) {
  if (!IsChannelNumber(number) || Channel::OnWorkerThread()) return -1;
  const std::lock_guard lock(mutex_);
  channels_[number].Stop();
  // With the last channel gone, the next start goes through SetUp again, even if ReleaseEngines
  // was not called.
  if (RunningChannels() == 0) set_up_ = false;
  surround_view_.End();
  return 0;
}

int Layer::ReleaseEngines() {
  if (Channel::OnWorkerThread()) return -1;
  const std::lock_guard lock(mutex_);
  const int running = RunningChannels();
  QM_PRINT("nCount=%d\n", running);
  if (running != 0) return 0;

  QM_PRINT("all channel function closed\n");
  QmUnInitCnn();
  QM_PRINT("before hd_gfx_uninit\n");
  hd_gfx_uninit();
  QM_PRINT("after hd_gfx_uninit\n");
  set_up_ = false;
  return 0;
}

int Layer::RunningChannels() const {
  return static_cast<int>(std::count_if(channels_.begin(), channels_.end(),
                                        [](const Channel& channel) { return channel.running(); }));
}

}  // namespace qm::pipeline
