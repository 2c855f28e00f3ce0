#include "platform/c_api.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "platform/networks.h"

namespace {

bool IsSound(const ZQ_NETWORK_LAYER& layer) {
  if (layer.name == nullptr || layer.channels <= 0 || layer.height <= 0 || layer.width <= 0) {
    return false;
  }
  const int64_t values = int64_t{layer.channels} * layer.height * layer.width;
  return values <= ZQ_NETWORK_MAX_LAYER_VALUES && std::isfinite(layer.scale) && layer.scale > 0;
}

}  // namespace

uint64_t get_tick_us64(void) { return zq::osal::get_tick_us64(); }

HD_RESULT zq_register_network(const char* name, const ZQ_NETWORK_LAYER* layers, int32_t layer_count,
                              ZQ_NETWORK_RUN run, void* context) {
  if (name == nullptr || layers == nullptr || run == nullptr || layer_count <= 0 ||
      layer_count > ZQ_NETWORK_MAX_LAYERS) {
    return HD_ERR_PARAM;
  }
  try {
    zq::platform::Network network;
    for (int32_t i = 0; i < layer_count; ++i) {
      const ZQ_NETWORK_LAYER& layer = layers[i];
      if (!IsSound(layer)) return HD_ERR_PARAM;
      network.layers.push_back(
          {layer.name, layer.channels, layer.height, layer.width, layer.scale, {}});
    }
    network.run = [run, context](const zq::platform::NetworkInput& input,
                                 std::vector<zq::platform::Layer>& outputs) {
      std::array<int16_t*, ZQ_NETWORK_MAX_LAYERS> data{};
      for (size_t i = 0; i < outputs.size(); ++i) data[i] = outputs[i].data.data();
      return run(context, input.nv12, input.width, input.height, data.data(),
                 static_cast<int32_t>(outputs.size())) != 0;
    };
    zq::platform::RegisterNetwork(name, std::move(network));
    return HD_OK;
  } catch (...) {
    return HD_ERR_NG;
  }
}
