// Turns boxes, points and plain values into the raw output layers of a network.

#pragma once

#include <string>
#include <vector>

#include "platform/networks.h"
#include "sim/scene/scene.h"

namespace sim {

using zq::platform::Layer;

inline constexpr float kProbabilityScale = 1.0f / (1 << 14);  // also for heatmaps
inline constexpr float kValueScale = 1.0f / (1 << 12);

/// A mask's two values. The background must be clearly negative: zero decodes as set.
inline constexpr double kMaskSet = 4;
inline constexpr double kMaskClear = -4;

void SetValue(Layer& layer, int channel, int y, int x, double value);
void FillLayer(Layer& layer, double value);

/// Adds a Gaussian of height 1 to a zeroed channel. `peak` counts cells from the first's centre.
void AddHeat(Layer& layer, int channel, Point peak, double sigma);

/// The shape of a one-stage detector: per pyramid level a grid of cells, each with class
/// probabilities, the logarithms of four distances to a box's edges, and a centerness.
struct DetectorShape {
  int width, height;  // of the input
  int first_level;    // its stride is 2 to this power
  int levels;
  int classes;
  int second_head_from = 0;  // the first class with regression channels of its own; 0 for none
};

struct Detection {
  int class_index;  // from 0
  Box box;          // in the input's pixels
  double score = 0.9;
};

/// Regression, class and centerness layers, level by level within each.
std::vector<Layer> DetectorLayers(const DetectorShape& shape);

/// Gives each detection one cell, in layers laid out as by DetectorLayers. A box that holds no
/// free cell's centre is too small to be seen.
void EncodeDetections(const DetectorShape& shape, const std::vector<Detection>& detections,
                      Layer* layers);

}  // namespace sim
