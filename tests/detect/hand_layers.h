// Output layers written cell by cell, and networks that give them whatever they are shown.

#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/networks.h"
#include "src/common/engine_slots.h"

namespace qm::detect {

using zq::platform::Layer;
using Layers = std::vector<Layer>;

constexpr float kLayerScale = 1.0f / 4096;

inline int16_t Fixed(double value) {
  return static_cast<int16_t>(std::lround(value / kLayerScale));
}

inline Layer MakeLayer(std::string name, int channels, int height, int width, double fill = 0) {
  return {std::move(name), channels,
          height,          width,
          kLayerScale,     std::vector<int16_t>(channels * height * width, Fixed(fill))};
}

inline void Set(Layer& layer, int channel, int x, int y, double value) {
  layer.data.at((channel * layer.height + y) * layer.width + x) = Fixed(value);
}

/// The engine's descriptions of `layers`, pointing into them, as a decoder is given them.
inline std::vector<_VENDOR_AI_BUF> Describe(Layers& layers) {
  std::vector<_VENDOR_AI_BUF> described;
  for (Layer& layer : layers) {
    _VENDOR_AI_BUF& out = described.emplace_back();
    out.va = layer.data.data();
    out.size = layer.data.size() * sizeof(int16_t);
    out.fmt = VENDOR_AI_FMT_INT16;
    out.width = layer.width;
    out.height = layer.height;
    out.channel = layer.channels;
    out.scale = layer.scale;
    out.name = layer.name.c_str();
  }
  return described;
}

/// One value per channel, as a classifier gives them.
inline Layer ClassValues(const std::vector<double>& values) {
  Layer layer = MakeLayer("classes", static_cast<int>(values.size()), 1, 1);
  for (int i = 0; i < layer.channels; ++i) Set(layer, i, 0, 0, values[i]);
  return layer;
}

/// What one cell of a detection network says.
struct Cell {
  int x, y;
  int class_plane = 0;
  double probability = 0.875;
  std::array<double, 4> left_top_right_bottom{3, 3, 3, 3};  // Pixels from the cell's centre.
  double centerness = 1;
  int level = 0;
  int head = 0;
};

/// Regression, class and centerness layers, level by level; the forward network's mask comes last.
struct BoxLayers {
  static BoxLayers Plain(int width, int height, int classes, int levels = 1) {
    BoxLayers net;
    net.AddLevels("net/vovdet_fcos_p", {"_reg", "_cls", "_centerness"}, width, height, classes,
                  levels, 1);
    return net;
  }

  static BoxLayers Forward() {
    BoxLayers net;
    net.AddLevels("detseg_fcos_p", {"_reg_reduce", "_cls_logits_sigmoid", "_centerness_sigmoid"},
                  1024, 512, 13, 5, 2);
    net.layers.push_back(MakeLayer("detseg_seg_reduce_Y", 6, 128, 256, -4));
    return net;
  }

  /// The forward network with more candidates than are kept: weak vehicles fill every level's
  /// quota, which puts 500 candidates into one group, and 120 strong ones lie on two levels and in
  /// no order, with scores above 1 - 120 / 1024.
  static BoxLayers ForwardCrowd() {
    BoxLayers net = Forward();
    for (int level = 0; level < 5; ++level) {
      for (int i = 0; i < 128; ++i)
        net.Put({i % 8, i / 8 % 4, 1 + i / 32, 0.625, {1, 1, 1, 1}, 1, level});
    }
    for (int i = 0; i < 120; ++i) {
      net.Put({30 + i / 2 % 10, 20 + i / 20, 1, 1 - i * 7 % 120 / 1024.0, {1, 1, 1, 1}, 1, i % 2});
    }
    return net;
  }

  BoxLayers& Put(const Cell& cell) {
    Layer* level = &layers.at(3 * cell.level);
    for (int side = 0; side < 4; ++side) {
      Set(level[0], 4 * cell.head + side, cell.x, cell.y,
          std::log(cell.left_top_right_bottom[side]));
    }
    Set(level[1], cell.class_plane, cell.x, cell.y, cell.probability);
    Set(level[2], cell.head, cell.x, cell.y, cell.centerness);
    return *this;
  }

  Layers layers;

 private:
  void AddLevels(const std::string& stem, const std::array<const char*, 3>& suffixes, int width,
                 int height, int classes, int levels, int heads) {
    const int channels[] = {4 * heads, classes, heads};
    for (int level = 0; level < levels; ++level) {
      for (int role = 0; role < 3; ++role) {
        layers.push_back(MakeLayer(stem + std::to_string(3 + level) + suffixes[role],
                                   channels[role], height >> (3 + level), width >> (3 + level)));
      }
    }
  }
};

/// A model on the device whose outputs are `layers`; their values may be changed between runs.
class HandNetwork {
 public:
  HandNetwork(const std::string& name, Layers initial)
      : layers(std::move(initial)), path_("/tmp/" + name + ".model") {
    EXPECT_EQ(QmCnnInit(), 0);
    zq::platform::RegisterNetwork(name, {layers, [this](const auto& input, Layers& out) {
                                           ++runs;
                                           last_luma.assign(
                                               input.nv12, input.nv12 + input.width * input.height);
                                           for (size_t i = 0; i < out.size(); ++i)
                                             out[i].data = layers[i].data;
                                           return !fails;
                                         }});
    EXPECT_TRUE(zq::platform::ReplaceFile(path_, name + "\n"));
  }
  HandNetwork(const HandNetwork&) = delete;

  const char* path() const { return path_.c_str(); }

  Layers layers;
  bool fails = false;
  int runs = 0;
  std::vector<uint8_t> last_luma;

 private:
  std::string path_;
};

}  // namespace qm::detect
