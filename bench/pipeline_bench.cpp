#include "adas/layer.h"
#include "bench/bench.h"
#include "platform/clock_control.h"
#include "platform/pool_frame.h"

namespace {

// Channels without models or settings: their workers take frames and have little to do.
class RunningChannels {
 public:
  RunningChannels(benchmark::State& state, int flags) {
    const _ObjectEventDetectConfig config{};
    if (QmObjectEventDetectInit(&config, flags) != 0) state.SkipWithError("the start failed");
  }
  ~RunningChannels() {
    for (int channel = 0; channel < DATA_CHANNEL_COUNT; ++channel) {
      QmObjectEventDetectChannelUnInit(channel);
    }
    QmObjectEventDetectUnInit();
  }
};

// What a forward frame costs the host's thread.
void IntakeForward(benchmark::State& state) {
  const RunningChannels running(state, 1 << DATA_CHANNEL_ADAS);
  zq::platform::PoolFrame frame(1280, 720);
  for (uint32_t i = 0; i < frame.size(); ++i) frame.luma()[i] = static_cast<uint8_t>(i * 31);
  const _CarInfoInput car{};
  for (auto _ : state) {
    if (QmObjectEventDetect(DATA_CHANNEL_ADAS, frame.get(), &car) != 0) {
      state.SkipWithError("the frame was refused");
    }
    // A frame that finds the ring full would cost nothing.
    state.PauseTiming();
    zq::platform::WaitUntilIdle(10'000);
    state.ResumeTiming();
  }
}
const bench::WallClockCase kIntakeForward("intake_forward", IntakeForward, 1.3);

}  // namespace
