/*
 * Times one scaling of a whole 1280 x 720 picture to 1024 x 512 through the platform's graphics
 * call.
 */
#include "bench/bench.h"
#include "platform/pool_frame.h"

namespace {

HD_GFX_IMG_BUF ImageOf(zq::platform::PoolFrame& frame) {
  return {{frame->width, frame->height},
          frame->pxlfmt,
          {frame->phy_addr[0], frame->phy_addr[1]},
          {frame->width, frame->width}};
}

void Scaler(benchmark::State& state) {
  zq::platform::PoolFrame source(1280, 720), target(1024, 512);
  // The cast wraps at 256, so byte 9 holds 279 - 256 = 23 and the pattern repeats every 256 bytes.
  for (uint32_t i = 0; i < source.size(); ++i) source.luma()[i] = static_cast<uint8_t>(i * 31);
  const HD_GFX_SCALE request{
      ImageOf(source), ImageOf(target), {0, 0, 1280, 720}, {0, 0, 1024, 512}};
  for (auto _ : state) {
    if (hd_gfx_scale(&request) != HD_OK) state.SkipWithError("scaling failed");
  }
}
const bench::Case kScaler("scaler", Scaler, 1.2);

}  // namespace
