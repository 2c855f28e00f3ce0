// How a process supplies this platform's engine with networks. A model file's first line is the
// name of a registered network; any other model fails to load. The library never includes this.
// C++ only.

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "adas/export.h"

namespace zq::platform {

/// Says what a pool buffer shows. The scaler hands it on from source to destination.
struct FrameTag {
  int32_t camera = 0;
  double scene_time_s = 0;

  /// Position x in this buffer is x * scale_x + offset_x in the frame that was tagged; y alike.
  /// Positions count from the image's edge, so the first pixel spans 0 to 1.
  double scale_x = 1, offset_x = 0;
  double scale_y = 1, offset_y = 0;
};

/// Tags the block that holds `phy_addr`, or with nothing removes its tag.
ADAS_API void TagBuffer(uint32_t phy_addr, const std::optional<FrameTag>& tag);
ADAS_API std::optional<FrameTag> BufferTag(uint32_t phy_addr);

struct NetworkInput {
  const uint8_t* nv12;
  int width, height;
  std::optional<FrameTag> tag;
};

/// Dense and planar; a value stands for value * scale.
struct Layer {
  std::string name;
  int channels = 1, height = 1, width = 1;
  float scale = 1;
  std::vector<int16_t> data;
};

struct Network {
  /// The output layers. The engine sizes their data, zero-filled, at each load.
  std::vector<Layer> layers;
  /// Fills the layers, which still hold the id's previous run. False fails the run.
  std::function<bool(const NetworkInput& input, std::vector<Layer>& layers)> run;
};

/// Replaces a network of the same name for later loads.
ADAS_API void RegisterNetwork(const std::string& name, Network network);

}  // namespace zq::platform
